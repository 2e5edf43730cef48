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

namespace {

// A row is looked at in blocks of this many pixels: a block that is all opaque or all
// transparent moves the runs on in one step. The fixed length lets the compiler vectorise
// the block loops.
constexpr std::int32_t kBlock = 32;

bool isClear(Pixel pixel, Pixel transparent) {
    return (pixel == transparent) | ((pixel & kTransparentMark) == kTransparentMark);
}

std::int32_t countClear(const Pixel* block, Pixel transparent) {
    std::int32_t clear = 0;
    for (std::int32_t i = 0; i < kBlock; ++i) clear += isClear(block[i], transparent) ? 1 : 0;
    return clear;
}

void clearMarks(Pixel* block) {
    for (std::int32_t i = 0; i < kBlock; ++i) block[i] &= ~kTransparentMark;
}

} // namespace

void ImageList::addMasked(Bitmap&& image, Pixel transparent) {
    assert(image.width() == width_ && image.height() == height_);
    Image added{std::move(image), {}, {}};
    std::vector<Run>& runs = added.runs;
    added.rowStart.reserve(static_cast<std::size_t>(height_) + 1);
    for (std::int32_t y = 0; y < height_; ++y) {
        added.rowStart.push_back(static_cast<std::uint32_t>(runs.size()));
        Pixel* line = added.colours.row(y);
        std::int32_t runBegin = -1; // below 0 while outside a run
        const auto next = [&](std::int32_t x, bool clear) {
            if (clear && runBegin >= 0) {
                runs.push_back({runBegin, x});
                runBegin = -1;
            } else if (!clear && runBegin < 0) {
                runBegin = x;
            }
        };
        const auto onePixel = [&](std::int32_t x) {
            next(x, isClear(line[x], transparent));
            line[x] &= ~kTransparentMark;
        };
        std::int32_t x = 0;
        for (; width_ - x >= kBlock; x += kBlock) {
            const std::int32_t clear = countClear(line + x, transparent);
            if (clear == 0 || clear == kBlock) {
                next(x, clear != 0);
                clearMarks(line + x);
            } else {
                for (std::int32_t i = x; i < x + kBlock; ++i) onePixel(i);
            }
        }
        for (; x < width_; ++x) onePixel(x);
        if (runBegin >= 0) runs.push_back({runBegin, width_});
    }
    added.rowStart.push_back(static_cast<std::uint32_t>(runs.size()));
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
    // Everything between the opaque runs is transparent.
    for (std::int32_t y = 0; y < height_; ++y) {
        Pixel* line = out.row(y);
        std::int32_t x = 0;
        const std::uint32_t last = image.rowStart[static_cast<std::size_t>(y) + 1];
        for (std::uint32_t run = image.rowStart[static_cast<std::size_t>(y)]; run < last; ++run) {
            for (; x < image.runs[run].begin; ++x) line[x] |= kTransparentMark;
            x = image.runs[run].end;
        }
        for (; x < width_; ++x) line[x] |= kTransparentMark;
    }
    return out;
}

} // namespace morravix
