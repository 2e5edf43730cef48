#include "platform/ImageList.h"

#include <algorithm>
#include <cassert>

#include "platform/Errors.h"
#include "platform/Texts.h"

namespace morravix {

void ImageList::reset(std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1) throw Error(texts::kInvalidImageSize);
    width_ = width;
    height_ = height;
    images_.clear();
}

void ImageList::addMasked(const Bitmap& image, Pixel transparent) {
    addMasked(Bitmap(image), transparent);
}

void ImageList::addMasked(Bitmap&& image, Pixel transparent) {
    assert(image.width() == width_ && image.height() == height_);
    const std::size_t size = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    Image added{std::move(image), std::vector<std::uint8_t>(size), {}, {}};
    // One flat pass without branches, so that it vectorises.
    Pixel* colours = added.colours.row(0);
    std::uint8_t* opaque = added.opaque.data();
    for (std::size_t i = 0; i < size; ++i) {
        const Pixel pixel = colours[i];
        const bool clear = (pixel == transparent) | ((pixel & kTransparentMark) == kTransparentMark);
        colours[i] = pixel & ~kTransparentMark;
        opaque[i] = static_cast<std::uint8_t>(!clear);
    }
    added.rowStart.reserve(static_cast<std::size_t>(height_) + 1);
    for (std::int32_t y = 0; y < height_; ++y) {
        added.rowStart.push_back(static_cast<std::uint32_t>(added.runs.size()));
        const std::uint8_t* line = opaque + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        for (std::int32_t x = 0; x < width_;) {
            if (line[x] == 0) {
                ++x;
                continue;
            }
            const std::int32_t begin = x;
            while (x < width_ && line[x] != 0) ++x;
            added.runs.push_back({begin, x});
        }
    }
    added.rowStart.push_back(static_cast<std::uint32_t>(added.runs.size()));
    images_.push_back(std::move(added));
}

void ImageList::draw(Bitmap& target, std::int32_t index, std::int32_t x, std::int32_t y) const {
    if (index < 0 || index >= count()) return;
    const Image& image = images_[static_cast<std::size_t>(index)];
    const std::int64_t fromX = std::max<std::int64_t>(0, -std::int64_t{x});
    const std::int64_t fromY = std::max<std::int64_t>(0, -std::int64_t{y});
    const std::int64_t toX = std::min<std::int64_t>(width_, std::int64_t{target.width()} - x);
    const std::int64_t toY = std::min<std::int64_t>(height_, std::int64_t{target.height()} - y);
    for (std::int64_t row = fromY; row < toY; ++row) {
        const auto imageRow = static_cast<std::int32_t>(row);
        const Pixel* colours = image.colours.row(imageRow);
        Pixel* out = target.row(static_cast<std::int32_t>(y + row));
        const std::uint32_t last = image.rowStart[static_cast<std::size_t>(row) + 1];
        for (std::uint32_t run = image.rowStart[static_cast<std::size_t>(row)]; run < last; ++run) {
            const std::int64_t begin = std::max<std::int64_t>(image.runs[run].begin, fromX);
            const std::int64_t end = std::min<std::int64_t>(image.runs[run].end, toX);
            if (begin < end) std::copy(colours + begin, colours + end, out + (x + begin));
        }
    }
}

Bitmap ImageList::imageWithMask(std::int32_t index) const {
    assert(index >= 0 && index < count());
    const Image& image = images_[static_cast<std::size_t>(index)];
    Bitmap out = image.colours;
    for (std::int32_t y = 0; y < height_; ++y) {
        Pixel* line = out.row(y);
        const std::uint8_t* opaque = image.opaque.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        for (std::int32_t x = 0; x < width_; ++x) {
            if (opaque[x] == 0) line[x] |= kTransparentMark;
        }
    }
    return out;
}

} // namespace morravix
