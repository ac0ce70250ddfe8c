// The tables' allocator: vectors that use it hold what vectors of the
// standard allocator hold through growth, shrinking, moves and swaps, at
// sizes on both sides of the mapped blocks' size; a mapped block's pages are
// gone from the process once it is freed.
#include "simulator/mapped_allocator.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <vector>

using namespace vorlan2;

namespace {

template <typename T>
bool same(const MappedVector<T>& mapped, const std::vector<T>& expected) {
    return std::equal(mapped.begin(), mapped.end(), expected.begin(), expected.end());
}

// Whether every page of [block, block + bytes) is mapped in this process.
bool mapped(const void* block, std::size_t bytes) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    if (mincore(const_cast<void*>(block), bytes, resident.data()) == 0) return true;
    EXPECT_EQ(errno, ENOMEM);
    return false;
}

bool maps_blocks() { return mapped_block_bytes != static_cast<std::size_t>(-1); }

TEST(MappedAllocator, VectorsGrowAndShrinkAsStandardOnesAcrossTheMappedSize) {
    // Counts of doubles around the mapped size (8,192 take 64 KB) and far
    // above it; and bytes, whose growth crosses the size at another count.
    const std::size_t doubles[] = {0, 1, 8191, 8192, 8193, 20000, 1 << 20};
    std::mt19937_64 random(11);
    for (const std::size_t n : doubles) {
        MappedVector<double> mapped;
        std::vector<double> expected;
        for (std::size_t i = 0; i < n; ++i) {
            const double value = static_cast<double>(random());
            mapped.push_back(value);
            expected.push_back(value);
        }
        ASSERT_TRUE(same(mapped, expected)) << n;
        mapped.insert(mapped.begin() + static_cast<std::ptrdiff_t>(n / 2), 5000, -1.0);
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(n / 2), 5000, -1.0);
        ASSERT_TRUE(same(mapped, expected)) << n;
        mapped.erase(mapped.begin(), mapped.begin() + static_cast<std::ptrdiff_t>(n / 3));
        expected.erase(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(n / 3));
        mapped.resize(n / 4 + 1);
        expected.resize(n / 4 + 1);
        mapped.shrink_to_fit();
        ASSERT_TRUE(same(mapped, expected)) << n;
        mapped.resize(2 * n + 3, 7.5);
        expected.resize(2 * n + 3, 7.5);
        ASSERT_TRUE(same(mapped, expected)) << n;
    }
    MappedVector<std::uint8_t> bytes;
    std::vector<std::uint8_t> expected;
    for (std::size_t i = 0; i < 300000; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i * 7));
        expected.push_back(static_cast<std::uint8_t>(i * 7));
        if (i % 65536 == 65535) {
            ASSERT_TRUE(same(bytes, expected)) << i;
        }
    }
    ASSERT_TRUE(same(bytes, expected));
}

TEST(MappedAllocator, MovesAndSwapsHandOverTheBlocksWithoutCopying) {
    for (const std::size_t n : {std::size_t{3}, std::size_t{100000}}) {
        std::vector<std::uint64_t> expected(n);
        for (std::size_t i = 0; i < n; ++i) expected[i] = i * i + 1;
        MappedVector<std::uint64_t> first(expected.begin(), expected.end());
        const std::uint64_t* block = first.data();

        MappedVector<std::uint64_t> moved(std::move(first));
        EXPECT_EQ(moved.data(), block) << n;
        EXPECT_TRUE(first.empty()) << n;
        MappedVector<std::uint64_t> assigned;
        assigned = std::move(moved);
        EXPECT_EQ(assigned.data(), block) << n;

        MappedVector<std::uint64_t> other(n / 2 + 1, 9);
        const std::uint64_t* other_block = other.data();
        assigned.swap(other);
        EXPECT_EQ(assigned.data(), other_block) << n;
        EXPECT_EQ(other.data(), block) << n;
        EXPECT_TRUE(same(other, expected)) << n;
        EXPECT_TRUE(same(assigned, std::vector<std::uint64_t>(n / 2 + 1, 9))) << n;

        const MappedVector<std::uint64_t> copy = other;
        EXPECT_NE(copy.data(), other.data()) << n;
        other.clear();
        other.shrink_to_fit();
        EXPECT_TRUE(same(copy, expected)) << n;
    }
}

TEST(MappedAllocator, EmptyAndVeryLargeRequests) {
    MappedAllocator<double> allocator;
    double* nothing = allocator.allocate(0);
    allocator.deallocate(nothing, 0);
    MappedVector<double> empty(0);
    empty.reserve(0);
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty.begin(), empty.end());

    // 256 MB, the whole of the case model's default memory, in one block.
    MappedVector<double> large(std::size_t{1} << 25, 0.5);
    large.front() = 1.0;
    large.back() = 2.0;
    EXPECT_EQ(large[large.size() / 2], 0.5);
    EXPECT_EQ(large.front() + large.back(), 3.0);

    EXPECT_THROW(allocator.allocate(static_cast<std::size_t>(-1) / sizeof(double) + 1), std::bad_array_new_length);
}

TEST(MappedAllocator, ALargeBlockIsAMappingOfItsOwnUnmappedWhenFreed) {
    if (!maps_blocks()) GTEST_SKIP() << "AddressSanitizer builds take every block from the heap";
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (const std::size_t bytes : {mapped_block_bytes, mapped_block_bytes + 1, std::size_t{40} << 20}) {
        void* block = allocate_block(bytes);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % page, 0u) << bytes;
        std::fill_n(static_cast<unsigned char*>(block), bytes, 0xa5);
        EXPECT_TRUE(mapped(block, bytes)) << bytes;
        free_block(block, bytes);
        EXPECT_FALSE(mapped(block, bytes)) << bytes;
    }
    // More than the address space holds: refused as the heap refuses.
    EXPECT_THROW(allocate_block(std::size_t{1} << 60), std::bad_alloc);
}

}  // namespace
