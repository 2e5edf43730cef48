// Large blocks on Linux: anonymous mappings on a 2 MiB boundary, marked for huge pages, so
// that first use costs one fault per 2 MiB instead of one per 4 KiB.
#include "runtime/LargeBlock.h"

#include <sys/mman.h>

#include <cstdint>

namespace morravix::native {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

std::uintptr_t roundUp(std::uintptr_t value) {
    return (value + kHugePage - 1) & ~(kHugePage - 1);
}

} // namespace

void* allocateLargeBlock(std::size_t bytes) {
    const std::uintptr_t size = roundUp(bytes);
    if (size < bytes || size + kHugePage < size) return nullptr;
    // One huge page more than needed, so that an aligned stretch lies inside; the ends go back.
    void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = roundUp(start);
    if (aligned > start) ::munmap(mapped, aligned - start);
    const std::uintptr_t tail = start + size + kHugePage - (aligned + size);
    if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only a hint: where the system declines, ordinary pages serve.
    ::madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
}

void freeLargeBlock(void* block, std::size_t bytes) {
    ::munmap(block, roundUp(bytes));
}

} // namespace morravix::native
