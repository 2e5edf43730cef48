/*
 * Takes memory from the heap or the system by size alone, and release() repeats that test on size_
 * to choose the matching way to free it, so size_ must stay the size first asked for.
 */
#include "runtime/LargeBlock.h"

#include <new>
#include <utility>

namespace morravix {

LargeBlock::LargeBlock(std::size_t bytes) : size_(bytes) {
    if (bytes == 0) return;
    if (bytes < kSystemBlockSize) {
        data_ = ::operator new(bytes);
        return;
    }
    data_ = native::allocateLargeBlock(bytes);
    if (data_ == nullptr) throw std::bad_alloc();
}

LargeBlock::~LargeBlock() {
    release();
}

// The source is left null with size 0, so its destructor frees nothing.
LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
    // Without this test a self-move would free the block it should keep.
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void LargeBlock::release() noexcept {
    if (data_ == nullptr) return;
    if (size_ < kSystemBlockSize) {
        ::operator delete(data_);
    } else {
        native::freeLargeBlock(data_, size_);
    }
    data_ = nullptr;
    size_ = 0;
}

} // namespace morravix
