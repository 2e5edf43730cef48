#include "platform/ImageList.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Errors.h"
#include "platform/Texts.h"

namespace morravix {

ImageList::ImageList(const ImageList& other)
    : width_(other.width_), height_(other.height_), count_(other.count_),
      colours_(static_cast<std::size_t>(other.cellBytes() * static_cast<std::uint64_t>(other.count_))),
      runs_(other.runs_), rowStart_(other.rowStart_) {
    if (count_ > 0) std::memcpy(colours_.data(), other.colours_.data(), colours_.size());
}

ImageList& ImageList::operator=(const ImageList& other) {
    if (this != &other) {
        ImageList copy(other);
        swap(copy);
    }
    return *this;
}

ImageList::ImageList(ImageList&& other) noexcept {
    swap(other);
}

ImageList& ImageList::operator=(ImageList&& other) noexcept {
    if (this != &other) {
        ImageList taken(std::move(other));
        swap(taken);
    }
    return *this;
}

void ImageList::swap(ImageList& other) noexcept {
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(count_, other.count_);
    std::swap(colours_, other.colours_);
    std::swap(runs_, other.runs_);
    std::swap(rowStart_, other.rowStart_);
}

void ImageList::reset(std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1) throw Error(texts::kInvalidImageSize);
    width_ = width;
    height_ = height;
    count_ = 0;
    runs_.clear();
    rowStart_.assign(1, 0);
}

void ImageList::reserve(std::int32_t images) {
    if (images <= 0) return;
    if (static_cast<std::uint64_t>(images) > capacity()) grow(static_cast<std::uint64_t>(images));
    rowStart_.reserve(static_cast<std::size_t>(images) * static_cast<std::size_t>(height_) + 1);
}

// A new block for `images` images, holding the ones there are.
void ImageList::grow(std::uint64_t images) {
    const std::uint64_t bytes = images * cellBytes();
    if (bytes / cellBytes() != images || bytes > std::numeric_limits<std::size_t>::max()) throw std::bad_alloc();
    LargeBlock grown(static_cast<std::size_t>(bytes));
    if (count_ > 0) std::memcpy(grown.data(), colours_.data(), static_cast<std::size_t>(cellBytes()) * static_cast<std::size_t>(count_));
    colours_ = std::move(grown);
}

Pixel* ImageList::colours(std::int32_t index) const {
    const std::size_t cell = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    return static_cast<Pixel*>(colours_.data()) + static_cast<std::size_t>(index) * cell;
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
template <std::int32_t N, typename Next>
void scanBlock(const Pixel* block, std::int32_t x, Pixel transparent, Next& next) {
    if constexpr (N == 1) {
        next(x, isClear(*block, transparent));
    } else {
        // Without top bytes, as decoders leave nearly every pixel, only the key makes a
        // pixel transparent.
        const auto [keyed, bits] = summarise<N>(block, transparent);
        const bool topBytes = (bits & kTransparentMark) != 0;
        const std::int32_t clear = topBytes ? countClear<N>(block, transparent) : keyed;
        if (clear == 0 || clear == N) {
            next(x, clear != 0);
            return;
        }
        constexpr std::int32_t kPart = N > 8 ? 8 : 1;
        for (std::int32_t part = 0; part < N; part += kPart) scanBlock<kPart>(block + part, x + part, transparent, next);
    }
}

template <typename Next>
void scanRow(const Pixel* line, std::int32_t width, Pixel transparent, Next next) {
    std::int32_t x = 0;
    for (; width - x >= 32; x += 32) scanBlock<32>(line + x, x, transparent, next);
    for (; width - x >= 8; x += 8) scanBlock<8>(line + x, x, transparent, next);
    for (; x < width; ++x) scanBlock<1>(line + x, x, transparent, next);
}

// The colours without their top byte. The strip is written once and read much later, so
// its stores bypass the cache where the processor allows, which leaves the cache to the
// frame being decoded and the file being read.
void copyColours(const Pixel* from, Pixel* to, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i < count && reinterpret_cast<std::uintptr_t>(to + i) % 16 != 0; ++i) to[i] = from[i] & ~kTransparentMark;
    const __m128i colour = _mm_set1_epi32(static_cast<std::int32_t>(~kTransparentMark));
    for (; count - i >= 4; i += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), _mm_and_si128(pixels, colour));
    }
    _mm_sfence();
#endif
    for (; i < count; ++i) to[i] = from[i] & ~kTransparentMark;
}

} // namespace

void ImageList::addMasked(const Bitmap& image, Pixel transparent) {
    assert(image.width() == width_ && image.height() == height_);
    if (static_cast<std::uint64_t>(count_) == capacity()) grow(std::max<std::uint64_t>(2 * capacity(), 1));
    const std::size_t runCount = runs_.size();
    const std::size_t rowCount = rowStart_.size();
    try {
        for (std::int32_t y = 0; y < height_; ++y) {
            std::int32_t runBegin = -1; // below 0 while outside a run
            scanRow(image.row(y), width_, transparent, [&](std::int32_t x, bool clear) {
                if (clear && runBegin >= 0) {
                    runs_.push_back({runBegin, x});
                    runBegin = -1;
                } else if (!clear && runBegin < 0) {
                    runBegin = x;
                }
            });
            if (runBegin >= 0) runs_.push_back({runBegin, width_});
            rowStart_.push_back(runs_.size());
        }
    } catch (...) {
        // Out of memory halfway: the list stays as it was.
        runs_.resize(runCount);
        rowStart_.resize(rowCount);
        throw;
    }
    copyColours(image.row(0), colours(count_), static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    ++count_;
}

void ImageList::addMasked(Bitmap&& image, Pixel transparent) {
    addMasked(static_cast<const Bitmap&>(image), transparent);
}

void ImageList::draw(Bitmap& target, std::int32_t index, std::int32_t x, std::int32_t y) const {
    if (index < 0 || index >= count()) return;
    const Pixel* image = colours(index);
    const std::size_t* rowStart = rowStart_.data() + static_cast<std::size_t>(index) * static_cast<std::size_t>(height_);
    const std::int64_t fromX = std::max<std::int64_t>(0, -std::int64_t{x});
    const std::int64_t fromY = std::max<std::int64_t>(0, -std::int64_t{y});
    const std::int64_t toX = std::min<std::int64_t>(width_, std::int64_t{target.width()} - x);
    const std::int64_t toY = std::min<std::int64_t>(height_, std::int64_t{target.height()} - y);
    for (std::int64_t row = fromY; row < toY; ++row) {
        const Pixel* line = image + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
        Pixel* out = target.row(static_cast<std::int32_t>(y + row));
        const std::size_t last = rowStart[row + 1];
        for (std::size_t run = rowStart[row]; run < last; ++run) {
            const std::int64_t begin = std::max<std::int64_t>(runs_[run].begin, fromX);
            const std::int64_t end = std::min<std::int64_t>(runs_[run].end, toX);
            if (begin < end) std::copy(line + begin, line + end, out + (x + begin));
        }
    }
}

Bitmap ImageList::imageWithMask(std::int32_t index) const {
    assert(index >= 0 && index < count());
    Bitmap out;
    out.resizeForOverwrite(width_, height_);
    std::copy_n(colours(index), static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), out.row(0));
    const std::size_t* rowStart = rowStart_.data() + static_cast<std::size_t>(index) * static_cast<std::size_t>(height_);
    // Everything between the opaque runs is transparent.
    for (std::int32_t y = 0; y < height_; ++y) {
        Pixel* line = out.row(y);
        std::int32_t x = 0;
        const std::size_t last = rowStart[y + 1];
        for (std::size_t run = rowStart[y]; run < last; ++run) {
            for (; x < runs_[run].begin; ++x) line[x] |= kTransparentMark;
            x = runs_[run].end;
        }
        for (; x < width_; ++x) line[x] |= kTransparentMark;
    }
    return out;
}

} // namespace morravix
