// Sums and products of sizes that stop at SIZE_MAX instead of wrapping
// around, for bounds of memory that may exceed any the machine has.
#pragma once

#include <cstddef>
#include <limits>

namespace vorlan2 {

inline std::size_t saturating_add(std::size_t a, std::size_t b) {
    std::size_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::size_t>::max() : sum;
}

inline std::size_t saturating_mul(std::size_t a, std::size_t b) {
    std::size_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<std::size_t>::max() : product;
}

}  // namespace vorlan2
