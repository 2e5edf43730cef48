#include "runtime/ImageList.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "runtime/Errors.h"
#include "runtime/Texts.h"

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

ImageList::ImageList(ImageList&& other) noexcept
    : width_(other.width_), height_(other.height_), count_(std::exchange(other.count_, 0)),
      colours_(std::move(other.colours_)), runs_(std::move(other.runs_)), rowStart_(std::move(other.rowStart_)) {
    other.runs_.clear();
    other.rowStart_.clear(); // addMasked starts it again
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
    if (width < 1 || height < 1) throw Error(&Texts::invalidImageSize);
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
    const std::size_t used = static_cast<std::size_t>(cellBytes()) * static_cast<std::size_t>(count_);
    if (used > 0) std::memcpy(grown.data(), colours_.data(), used);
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

// Up to 32 pixels are looked at together: bit i of a mask stands for pixel i.
constexpr std::int32_t kMaskPixels = 32;

void storeColours(Pixel* to, const Pixel* from, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) to[i] = from[i] & ~kTransparentMark;
}

std::uint32_t clearBits(const Pixel* from, std::int32_t count, Pixel transparent) {
    std::uint32_t clear = 0;
    for (std::int32_t i = 0; i < count; ++i) clear |= std::uint32_t{isClear(from[i], transparent)} << i;
    return clear;
}

// Copies `count` pixels (at most kMaskPixels) without their top byte and answers which of
// them are transparent. The strip is written once and read much later, so its stores may
// bypass the cache (`streamed`, needing `to` on a 16-byte boundary), which leaves the cache
// to the frame being decoded and the file being read.
template <bool streamed>
[[gnu::always_inline]] inline std::uint32_t copyAndMask(const Pixel* from, Pixel* to, std::int32_t count,
                                                        Pixel transparent) {
#if defined(__SSE2__)
    if (count == kMaskPixels) {
        const __m128i colour = _mm_set1_epi32(static_cast<std::int32_t>(~kTransparentMark));
        const __m128i key = _mm_set1_epi32(static_cast<std::int32_t>(transparent));
        __m128i any = _mm_setzero_si128();
        // Pixels 4g to 4g + 3: copied, and compared with the key. Written out eight times
        // below, since GCC neither unrolls a loop of them nor keeps its arrays in registers.
        const auto group = [&](int g) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * g));
            auto* out = reinterpret_cast<__m128i*>(to + 4 * g);
            if constexpr (streamed) {
                _mm_stream_si128(out, _mm_and_si128(pixels, colour));
            } else {
                _mm_storeu_si128(out, _mm_and_si128(pixels, colour));
            }
            any = _mm_or_si128(any, pixels);
            return _mm_cmpeq_epi32(pixels, key);
        };
        const __m128i c0 = group(0), c1 = group(1), c2 = group(2), c3 = group(3);
        const __m128i c4 = group(4), c5 = group(5), c6 = group(6), c7 = group(7);
        // All-ones or zero lanes narrow to bytes that keep the pixel order.
        const __m128i low = _mm_packs_epi16(_mm_packs_epi32(c0, c1), _mm_packs_epi32(c2, c3));
        const __m128i high = _mm_packs_epi16(_mm_packs_epi32(c4, c5), _mm_packs_epi32(c6, c7));
        const std::uint32_t keyed = static_cast<std::uint32_t>(_mm_movemask_epi8(low)) |
                                    (static_cast<std::uint32_t>(_mm_movemask_epi8(high)) << 16);
        // Only a pixel with its top bit set can carry the mark; decoders rarely leave one.
        if (_mm_movemask_ps(_mm_castsi128_ps(any)) == 0) return keyed;
        return clearBits(from, count, transparent);
    }
#endif
    storeColours(to, from, count);
    return clearBits(from, count, transparent);
}

// Turns the transparency masks of a row, block after block, into its opaque runs.
template <typename Run>
class RunBuilder {
public:
    explicit RunBuilder(std::vector<Run>& runs) : runs_(runs) {}

    // Bit i of `clear` tells whether pixel x + i is transparent, for `count` pixels.
    [[gnu::always_inline]] void take(std::uint32_t clear, std::int32_t x, std::int32_t count) {
        const std::uint32_t all = count == kMaskPixels ? ~std::uint32_t{0} : (std::uint32_t{1} << count) - 1;
        const std::uint32_t opaque = ~clear & all;
        // Most blocks go on as the one before ended.
        if ((runBegin_ >= 0 && opaque == all) || (runBegin_ < 0 && opaque == 0)) return;
        std::int32_t at = 0;
        while (at < count) {
            // The next pixel of the other kind, from `at` on.
            const std::uint32_t wanted = (runBegin_ >= 0 ? ~opaque & all : opaque) >> at;
            if (wanted == 0) break;
            at += std::countr_zero(wanted);
            if (runBegin_ >= 0) {
                runs_.push_back({runBegin_, x + at});
                runBegin_ = -1;
            } else {
                runBegin_ = x + at;
            }
        }
    }
    void finish(std::int32_t width) {
        if (runBegin_ >= 0) runs_.push_back({runBegin_, width});
        runBegin_ = -1;
    }

private:
    std::vector<Run>& runs_;
    std::int32_t runBegin_ = -1; // below 0 while outside a run
};

// Copies one row into the strip and appends its opaque runs.
template <bool streamed, typename Run>
void copyRow(const Pixel* from, Pixel* to, std::int32_t width, Pixel transparent, std::vector<Run>& runs) {
    RunBuilder<Run> builder(runs);
    for (std::int32_t x = 0; x < width; x += kMaskPixels) {
        const std::int32_t count = std::min(kMaskPixels, width - x);
        builder.take(copyAndMask<streamed>(from + x, to + x, count, transparent), x, count);
    }
    builder.finish(width);
}

#if defined(__x86_64__) || defined(__i386__)
// Eight pixels of the AVX2 row copy: copied, ORed into `any` and compared with the key.
template <bool streamed>
__attribute__((target("avx2"), always_inline)) inline std::uint32_t copyAndMask8(const Pixel* from, Pixel* to,
                                                                              __m256i colour, __m256i key, __m256i& any) {
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    auto* out = reinterpret_cast<__m256i*>(to);
    if constexpr (streamed) {
        _mm256_stream_si256(out, _mm256_and_si256(pixels, colour));
    } else {
        _mm256_storeu_si256(out, _mm256_and_si256(pixels, colour));
    }
    any = _mm256_or_si256(any, pixels);
    return static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(pixels, key))));
}

// The row copy eight pixels at a time, where the processor has AVX2 (`streamed` needing
// `to` on a 32-byte boundary).
template <bool streamed, typename Run>
__attribute__((target("avx2"))) void copyRowAvx2(const Pixel* from, Pixel* to, std::int32_t width, Pixel transparent,
                                                 std::vector<Run>& runs) {
    RunBuilder<Run> builder(runs);
    const __m256i colour = _mm256_set1_epi32(static_cast<std::int32_t>(~kTransparentMark));
    const __m256i key = _mm256_set1_epi32(static_cast<std::int32_t>(transparent));
    std::int32_t x = 0;
    for (; width - x >= kMaskPixels; x += kMaskPixels) {
        __m256i any = _mm256_setzero_si256();
        std::uint32_t clear = copyAndMask8<streamed>(from + x, to + x, colour, key, any);
        clear |= copyAndMask8<streamed>(from + x + 8, to + x + 8, colour, key, any) << 8;
        clear |= copyAndMask8<streamed>(from + x + 16, to + x + 16, colour, key, any) << 16;
        clear |= copyAndMask8<streamed>(from + x + 24, to + x + 24, colour, key, any) << 24;
        // Only a pixel with its top bit set can carry the mark; decoders rarely leave one.
        if (_mm256_movemask_ps(_mm256_castsi256_ps(any)) != 0) clear = clearBits(from + x, kMaskPixels, transparent);
        builder.take(clear, x, kMaskPixels);
    }
    if (x < width) {
        const std::int32_t count = width - x;
        storeColours(to + x, from + x, count);
        builder.take(clearBits(from + x, count, transparent), x, count);
    }
    builder.finish(width);
}

// Streamed stores are ordered with all others again.
__attribute__((target("sse2"))) void fenceStreamedStores() {
    _mm_sfence();
}
#endif

} // namespace

void ImageList::addMasked(const Bitmap& image, Pixel transparent) {
    assert(image.width() == width_ && image.height() == height_);
    if (static_cast<std::uint64_t>(count_) == capacity()) grow(std::max<std::uint64_t>(2 * capacity(), 1));
    Pixel* const out = colours(count_);
    using RowCopy = void (*)(const Pixel*, Pixel*, std::int32_t, Pixel, std::vector<Run>&);
    const auto aligned = [&](std::int32_t pixels) {
        return reinterpret_cast<std::uintptr_t>(out) % (pixels * sizeof(Pixel)) == 0 && width_ % pixels == 0;
    };
    bool streamed = false;
#if defined(__SSE2__)
    streamed = aligned(4);
#endif
    RowCopy copy = streamed ? &copyRow<true, Run> : &copyRow<false, Run>;
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        streamed = aligned(8);
        copy = streamed ? &copyRowAvx2<true, Run> : &copyRowAvx2<false, Run>;
    }
#endif
    const std::size_t runCount = runs_.size();
    const std::size_t rowCount = rowStart_.size();
    try {
        if (rowStart_.empty()) rowStart_.push_back(0);
        for (std::int32_t y = 0; y < height_; ++y) {
            Pixel* const line = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
            copy(image.row(y), line, width_, transparent, runs_);
            rowStart_.push_back(runs_.size());
        }
    } catch (...) {
        // Out of memory halfway: the list stays as it was.
        runs_.resize(runCount);
        rowStart_.resize(rowCount);
        throw;
    }
#if defined(__x86_64__) || defined(__i386__)
    if (streamed) fenceStreamedStores();
#endif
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
