// Large blocks on Windows: committed straight from the system, which hands out zeroed pages
// on first use; huge pages there need a privilege the saver does not have.
#include "runtime/LargeBlock.h"

#include <windows.h>

namespace morravix::native {

void* allocateLargeBlock(std::size_t bytes) {
    return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void freeLargeBlock(void* block, std::size_t) {
    ::VirtualFree(block, 0, MEM_RELEASE);
}

} // namespace morravix::native
