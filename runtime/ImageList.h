// The frame strip: equal W x H images, each with a mask made from a colour key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/Bitmap.h"
#include "runtime/LargeBlock.h"

namespace morravix {

class ImageList {
public:
    // An empty list of 64 x 64 images, as the platform makes it.
    ImageList() = default;
    ImageList(const ImageList& other);
    ImageList& operator=(const ImageList& other);
    // A moved-from list is empty, at its size.
    ImageList(ImageList&& other) noexcept;
    ImageList& operator=(ImageList&& other) noexcept;

    // An empty list of width x height images; a side below 1 raises
    // "ｲﾒｰｼﾞｻｲｽﾞが正しくありません". The pixel storage stays for the next images.
    void reset(std::int32_t width, std::int32_t height);
    // Makes room for `images` images of the current size in all, so that adding that many
    // moves no pixels. Adding more still works.
    void reserve(std::int32_t images);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::int32_t count() const { return count_; }

    // Adds a width() x height() bitmap as one image. A pixel is transparent when it equals
    // `transparent` or carries kTransparentMark. Asserts the size.
    void addMasked(const Bitmap& image, Pixel transparent);
    // The same; the pixels are copied all the same, into the list's one block.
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

    std::uint64_t cellBytes() const {
        return std::uint64_t{sizeof(Pixel)} * static_cast<std::uint32_t>(width_) * static_cast<std::uint32_t>(height_);
    }
    // Images of the current size that the block holds.
    std::uint64_t capacity() const { return colours_.size() / cellBytes(); }
    void grow(std::uint64_t images);
    void swap(ImageList& other) noexcept;
    Pixel* colours(std::int32_t index) const;

    std::int32_t width_ = 64;
    std::int32_t height_ = 64;
    std::int32_t count_ = 0;
    // The screen pixels (top byte 0) of every image, one after the other, row after row.
    LargeBlock colours_;
    // The mask is kept as runs only: the pixels outside them are transparent. Row y of
    // image i has runs_[rowStart_[r]] up to runs_[rowStart_[r + 1]], r = i * height + y, so
    // drawing copies whole runs instead of testing every pixel.
    std::vector<Run> runs_;
    std::vector<std::size_t> rowStart_{0};
};

} // namespace morravix
