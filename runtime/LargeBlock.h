// Memory for big buffers that are filled once and then kept, such as the frame strip's
// pixels: a large block comes straight from the system, so its pages are only touched
// where it is used, and in huge pages where the system has them.
#pragma once

#include <cstddef>

namespace morravix {

namespace native {

// At least `bytes` of memory, zero-initialised by the system and not touched yet; aligned
// to a page at least. Null when the system refuses.
void* allocateLargeBlock(std::size_t bytes);
// Gives back a block from allocateLargeBlock(bytes), with the same `bytes`.
void freeLargeBlock(void* block, std::size_t bytes);

} // namespace native

// Owns a block of `size()` bytes (contents unspecified) aligned for any pixel or vector
// type; small blocks come from the ordinary heap. Raises std::bad_alloc when refused.
class LargeBlock {
public:
    // From this size on, the block is asked of the system.
    static constexpr std::size_t kSystemBlockSize = std::size_t{2} << 20;

    LargeBlock() = default;
    explicit LargeBlock(std::size_t bytes);
    ~LargeBlock();
    LargeBlock(LargeBlock&& other) noexcept;
    LargeBlock& operator=(LargeBlock&& other) noexcept;
    LargeBlock(const LargeBlock&) = delete;
    LargeBlock& operator=(const LargeBlock&) = delete;

    void* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void release() noexcept;

    void* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace morravix
