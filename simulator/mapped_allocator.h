// An allocator for the case model's tables, which bounded caches keep and
// drop: a large block is a mapping of its own, so a dropped table's pages go
// back to the system at once instead of staying a hole in the heap.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace vorlan2 {

// Blocks from this many bytes up are mapped; smaller ones, where a page's
// rounding would waste too much, come from the heap. A build with
// AddressSanitizer takes every block from the heap, where the sanitizer
// checks its bounds and its leak check sees it.
extern const std::size_t mapped_block_bytes;

// A block of at least `bytes`, aligned for any type; throws std::bad_alloc
// when there is no memory for it.
void* allocate_block(std::size_t bytes);
// Frees a block of allocate_block, given the same size.
void free_block(void* block, std::size_t bytes) noexcept;

template <typename T>
class MappedAllocator {
public:
    static_assert(alignof(T) <= alignof(std::max_align_t), "blocks are aligned for the fundamental types only");
    using value_type = T;

    MappedAllocator() noexcept = default;
    template <typename U>
    MappedAllocator(const MappedAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocate_block(n * sizeof(T)));
    }
    void deallocate(T* block, std::size_t n) noexcept { free_block(block, n * sizeof(T)); }
};

// Any one frees what another allocated.
template <typename T, typename U>
bool operator==(const MappedAllocator<T>&, const MappedAllocator<U>&) noexcept {
    return true;
}
template <typename T, typename U>
bool operator!=(const MappedAllocator<T>&, const MappedAllocator<U>&) noexcept {
    return false;
}

template <typename T>
using MappedVector = std::vector<T, MappedAllocator<T>>;

}  // namespace vorlan2
