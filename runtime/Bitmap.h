// The project's own 32-bit pixel surface: the desktop snapshot, the frame strip and every
// off-screen bitmap of a draw. All operations clip on both sides, so nothing ever reads or
// writes outside a bitmap.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/Geometry.h"
#include "runtime/LargeBlock.h"

namespace morravix {

// 0x00RRGGBB, in memory B, G, R, 0: the layout of a 32-bit top-down DIB and of a 24-bit
// TrueColor X image on little-endian machines. The top byte is 0 on every pixel the
// screen can show; image decoders set it to kTransparentMark on a pixel that the file
// itself declares fully transparent (PNG alpha 0), which only the image list reads.
using Pixel = std::uint32_t;

inline constexpr Pixel kBlack = 0x000000;
inline constexpr Pixel kWhite = 0xFFFFFF;
inline constexpr Pixel kTransparentMark = 0xFF000000;
// What a pixel read outside the bitmap answers.
inline constexpr Pixel kInvalidPixel = 0xFFFFFFFF;

// Platform colours are 0x00BBGGRR.
constexpr Pixel pixelFromColorRef(std::uint32_t bgr) {
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

enum class RasterOp {
    SrcCopy, // destination := source
    SrcAnd,  // destination := source AND destination
};

class Bitmap {
public:
    // The most pixels a bitmap may hold; a larger one is not a valid bitmap.
    static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

    Bitmap() = default;
    // A width x height bitmap filled with `fill`. Sides below 0 count as 0. Asserts that
    // width * height <= kMaxPixels: decoders check that before they get here.
    Bitmap(std::int32_t width, std::int32_t height, Pixel fill = kBlack);
    // A width x height bitmap over pixels someone else owns, rows one after another: a
    // backend hands one out so the engine draws straight into memory the screen is fed
    // from. The memory must outlive it. A copy owns its pixels; a new size (other than the
    // one it has) moves it into storage of its own.
    static Bitmap over(Pixel* memory, std::int32_t width, std::int32_t height);

    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    ~Bitmap() = default;

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    // New size; the contents become black.
    void setSize(std::int32_t width, std::int32_t height);
    // New size for a caller that writes every pixel next: the storage already there serves
    // when large enough, and the pixels are left as they happen to be. Same limits as the
    // constructor.
    void resizeForOverwrite(std::int32_t width, std::int32_t height);

    Pixel pixel(std::int32_t x, std::int32_t y) const; // kInvalidPixel outside
    void setPixel(std::int32_t x, std::int32_t y, Pixel value); // ignored outside

    Pixel* row(std::int32_t y) { return data_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
    const Pixel* row(std::int32_t y) const { return data_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
    std::span<const Pixel> pixels() const {
        return {data_, static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)};
    }
    // Moves the pixels into a block of their own from the system, in huge pages where it has
    // them: for a big bitmap that is read here and there for as long as it lives, such as
    // the snapshot, whose rows then cost no page-table walk each. Small bitmaps stay.
    void moveToLargeBlock();
    // Pixels the bitmap's own storage can hold without growing (0 over foreign memory).
    std::size_t capacity() const { return owned_.capacity(); }

    void fillRect(const Rect& rect, Pixel colour);
    // The ellipse inscribed in `box` (right and bottom exclusive): outline in `pen`,
    // inside in `brush`; symmetric about the box's centre.
    void ellipse(const Rect& box, Pixel pen, Pixel brush);
    // Combines the width x height area of `source` at (sourceX, sourceY) into this bitmap
    // at (x, y), clipped against both bitmaps.
    void blockTransfer(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                       const Bitmap& source, std::int32_t sourceX, std::int32_t sourceY, RasterOp op);
    // Opaque copy of all of `source` with its top-left corner at (x, y).
    void draw(std::int32_t x, std::int32_t y, const Bitmap& source);
    // The whole of `source` onto the whole of this bitmap, scaled by nearest pixel.
    void stretchFrom(const Bitmap& source);

    // Same size and same pixels, wherever they are kept.
    friend bool operator==(const Bitmap& a, const Bitmap& b);

private:
    void adopt(std::vector<Pixel>&& owned, std::int32_t width, std::int32_t height);

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<Pixel> owned_; // unused by a bitmap over foreign memory or in a large block
    LargeBlock large_;         // the pixels after moveToLargeBlock
    Pixel* data_ = nullptr;    // owned_'s pixels, large_'s, or the foreign memory
    bool foreign_ = false;
};

} // namespace morravix
