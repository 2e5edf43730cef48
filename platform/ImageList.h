// The frame strip: equal W x H images, each with a mask made from a colour key.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"

namespace morravix {

class ImageList {
public:
    // An empty list of 64 x 64 images, as the platform makes it.
    ImageList() = default;

    // An empty list of width x height images; a side below 1 raises
    // "ｲﾒｰｼﾞｻｲｽﾞが正しくありません".
    void reset(std::int32_t width, std::int32_t height);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::int32_t count() const { return static_cast<std::int32_t>(images_.size()); }

    // Adds a width() x height() bitmap as one image. A pixel is transparent when it equals
    // `transparent` or carries kTransparentMark. Asserts the size.
    void addMasked(const Bitmap& image, Pixel transparent);
    // The same, taking over the bitmap's pixels instead of copying them.
    void addMasked(Bitmap&& image, Pixel transparent);

    // Draws image `index` at (x, y); transparent pixels leave the target unchanged.
    // Clipped; an index outside the list draws nothing.
    void draw(Bitmap& target, std::int32_t index, std::int32_t x, std::int32_t y) const;

    // Image `index` with transparent pixels carrying kTransparentMark (for tools).
    Bitmap imageWithMask(std::int32_t index) const;

private:
    // The opaque columns [begin, end) of one row.
    struct Run {
        std::int32_t begin;
        std::int32_t end;
    };

    // The mask is kept as runs only: the pixels outside them are transparent.
    struct Image {
        Bitmap colours; // screen pixels (top byte 0)
        // The opaque runs row after row: row y's are runs[rowStart[y]] up to runs[rowStart[y + 1]],
        // so drawing copies whole runs instead of testing every pixel.
        std::vector<Run> runs;
        std::vector<std::uint32_t> rowStart;
    };

    std::int32_t width_ = 64;
    std::int32_t height_ = 64;
    std::vector<Image> images_;
};

} // namespace morravix
