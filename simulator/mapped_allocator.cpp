// Mapping the large blocks of the case model's tables, and the heap for the
// small ones.
#include "simulator/mapped_allocator.h"

#include <sys/mman.h>

namespace vorlan2 {

#if defined(__SANITIZE_ADDRESS__)
const std::size_t mapped_block_bytes = static_cast<std::size_t>(-1);
#else
// 16 pages of 4 KB: the rounding to whole pages wastes at most a sixteenth.
const std::size_t mapped_block_bytes = std::size_t{64} << 10;
#endif

void* allocate_block(std::size_t bytes) {
    if (bytes < mapped_block_bytes) return ::operator new(bytes);
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    return block;
}

void free_block(void* block, std::size_t bytes) noexcept {
    if (bytes < mapped_block_bytes)
        ::operator delete(block);
    else
        munmap(block, bytes);
}

}  // namespace vorlan2
