/*
 * Creates pixel memory that this process and the compositor both map, and turns captured pixels
 * into a Bitmap. create() checks the geometry, sizes and maps an anonymous file, then wraps it in
 * a wl_buffer whose release event clears busy_. That listener holds the address of busy_, so the
 * object has to stay where it was allocated. The destructor gives up the wl_buffer first, then the
 * mapping.
 */
#include "platform/wayland/ShmBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace morravix::wayland {

namespace {

const wl_buffer_listener releaseListener = {
    .release = [](void* data, wl_buffer*) { *static_cast<bool*>(data) = false; },
};

} // namespace

// Widened to 64 bits so that width * 4 and width * height cannot overflow. A 1920 x 1080 buffer
// needs a stride of at least 7680, which makes 8294400 bytes.
std::unique_ptr<ShmBuffer> ShmBuffer::create(wl_shm* shm, std::int32_t width, std::int32_t height,
                                             std::int32_t stride, std::uint32_t format) {
    // Whatever its size, a buffer must fit a Bitmap: the compositor names the sizes.
    if (shm == nullptr || width <= 0 || height <= 0 || std::int64_t{stride} < std::int64_t{width} * 4 ||
        std::int64_t{width} * height > Bitmap::kMaxPixels) {
        return nullptr;
    }
    const std::size_t bytes = std::size_t(stride) * std::size_t(height);
    if (bytes > std::size_t(INT32_MAX)) return nullptr; // wl_shm pools are sized in 32 bits
    const int fd = memfd_create("morravix-buffer", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    int result = 0;
    do {
        result = ftruncate(fd, static_cast<off_t>(bytes));
    } while (result != 0 && errno == EINTR);
    // A failed ftruncate is turned into MAP_FAILED, so both failures share one way out that closes
    // the descriptor.
    void* memory = result == 0 ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    std::unique_ptr<ShmBuffer> made(new ShmBuffer());
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    made->buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    // The wl_buffer keeps the pool's memory alive, and the mapping outlives the descriptor, so
    // neither handle is needed from here on.
    wl_shm_pool_destroy(pool);
    close(fd);
    made->memory_ = memory;
    made->bytes_ = bytes;
    made->width_ = width;
    made->height_ = height;
    made->stride_ = stride;
    made->format_ = format;
    wl_buffer_add_listener(made->buffer_, &releaseListener, &made->busy_);
    return made;
}

ShmBuffer::~ShmBuffer() {
    if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
    if (memory_ != nullptr) munmap(memory_, bytes_);
}

Bitmap ShmBuffer::toBitmap(bool bottomUp) const {
    Bitmap bitmap(width_, height_);
    const bool asIs = format_ == WL_SHM_FORMAT_XRGB8888 || format_ == WL_SHM_FORMAT_ARGB8888;
    const bool swapped = format_ == WL_SHM_FORMAT_XBGR8888 || format_ == WL_SHM_FORMAT_ABGR8888;
    if (!asIs && !swapped) return bitmap;
    for (std::int32_t y = 0; y < height_; ++y) {
        // Bottom-up with a height of 1080, row 0 of the bitmap comes from row 1079 of the buffer.
        const std::uint32_t* from = row(bottomUp ? height_ - 1 - y : y);
        Pixel* to = bitmap.row(y);
        for (std::int32_t x = 0; x < width_; ++x) {
            const std::uint32_t value = from[x];
            // Swapped, 0xFF112233 becomes 0x00332211: the outer colour bytes change places, green
            // stays and the top byte is dropped.
            to[x] = asIs ? (value & 0x00FFFFFFu)
                         : ((value & 0xFFu) << 16) | (value & 0xFF00u) | ((value >> 16) & 0xFFu);
        }
    }
    return bitmap;
}

} // namespace morravix::wayland
