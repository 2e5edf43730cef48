// A wl_buffer in shared memory (memfd), mapped for us to write. Leaves out formats other
// than the 32-bit ones whose bytes our Bitmap can take as they are, or with red and blue
// swapped.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>

#include "runtime/Bitmap.h"

namespace morravix::wayland {

class ShmBuffer {
public:
    // Nothing when the memory cannot be had.
    static std::unique_ptr<ShmBuffer> create(wl_shm* shm, std::int32_t width, std::int32_t height,
                                             std::int32_t stride, std::uint32_t format);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return buffer_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::uint32_t format() const { return format_; }
    std::uint32_t* row(std::int32_t y) const {
        return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(memory_) + std::size_t(y) * std::size_t(stride_));
    }
    // The compositor reads it until it releases it.
    bool busy() const { return busy_; }
    void setBusy() { busy_ = true; }

    // The pixels as a Bitmap, with the top byte 0; flipped when the rows run bottom-up.
    // Black for a format we do not read.
    Bitmap toBitmap(bool bottomUp) const;

private:
    ShmBuffer() = default;

    wl_buffer* buffer_ = nullptr;
    void* memory_ = nullptr;
    std::size_t bytes_ = 0;
    std::int32_t width_ = 0, height_ = 0, stride_ = 0;
    std::uint32_t format_ = 0;
    bool busy_ = false;
};

} // namespace morravix::wayland
