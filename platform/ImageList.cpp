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

bool isClear(Pixel pixel, Pixel transparent) {
    return (pixel == transparent) | ((pixel & kTransparentMark) == kTransparentMark);
}

struct BlockSummary {
    std::int32_t keyed; // pixels of the transparent colour
    Pixel bits;         // all pixels ORed
};

// Out of line: inlined into the row loop, GCC kept an accumulator in memory, which
// made the loop about twice as slow.
template <std::int32_t N>
[[gnu::noinline]] BlockSummary summarise(const Pixel* block, Pixel transparent) {
    std::int32_t keyed = 0;
    Pixel bits = 0;
    for (std::int32_t i = 0; i < N; ++i) {
        keyed += block[i] == transparent ? 1 : 0;
        bits |= block[i];
    }
    return {keyed, bits};
}

template <std::int32_t N>
std::int32_t countClear(const Pixel* block, Pixel transparent) {
    std::int32_t clear = 0;
    for (std::int32_t i = 0; i < N; ++i) clear += isClear(block[i], transparent) ? 1 : 0;
    return clear;
}

// Looks at N pixels of a row at once and tells `next(x, clear)` where the row turns
// transparent or opaque. A block of one kind is one step; a mixed one is looked at in
// blocks of 8, then pixel by pixel. Fixed lengths let the compiler vectorise the loops.
// Colours lose their top byte on the way.
template <std::int32_t N, typename Next>
void scanBlock(Pixel* block, std::int32_t x, Pixel transparent, Next& next) {
    if constexpr (N == 1) {
        next(x, isClear(*block, transparent));
        *block &= ~kTransparentMark;
    } else {
        // Without top bytes, as decoders leave nearly every pixel, only the key makes a
        // pixel transparent.
        const auto [keyed, bits] = summarise<N>(block, transparent);
        const bool topBytes = (bits & kTransparentMark) != 0;
        const std::int32_t clear = topBytes ? countClear<N>(block, transparent) : keyed;
        if (clear == 0 || clear == N) {
            next(x, clear != 0);
            if (topBytes) {
                for (std::int32_t i = 0; i < N; ++i) block[i] &= ~kTransparentMark;
            }
            return;
        }
        constexpr std::int32_t kPart = N > 8 ? 8 : 1;
        for (std::int32_t part = 0; part < N; part += kPart) scanBlock<kPart>(block + part, x + part, transparent, next);
    }
}

template <typename Next>
void scanRow(Pixel* line, std::int32_t width, Pixel transparent, Next next) {
    std::int32_t x = 0;
    for (; width - x >= 32; x += 32) scanBlock<32>(line + x, x, transparent, next);
    for (; width - x >= 8; x += 8) scanBlock<8>(line + x, x, transparent, next);
    for (; x < width; ++x) scanBlock<1>(line + x, x, transparent, next);
}

} // namespace

void ImageList::addMasked(Bitmap&& image, Pixel transparent) {
    assert(image.width() == width_ && image.height() == height_);
    Image added{std::move(image), {}, {}};
    std::vector<Run>& runs = added.runs;
    added.rowStart.reserve(static_cast<std::size_t>(height_) + 1);
    for (std::int32_t y = 0; y < height_; ++y) {
        added.rowStart.push_back(static_cast<std::uint32_t>(runs.size()));
        std::int32_t runBegin = -1; // below 0 while outside a run
        scanRow(added.colours.row(y), width_, transparent, [&](std::int32_t x, bool clear) {
            if (clear && runBegin >= 0) {
                runs.push_back({runBegin, x});
                runBegin = -1;
            } else if (!clear && runBegin < 0) {
                runBegin = x;
            }
        });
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
