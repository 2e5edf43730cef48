/*
 * Stores a width by height grid of 32-bit pixels and draws on it. The pixels sit in a vector, in a
 * large block or in memory owned elsewhere, and row() and pixels() reach them through data_ alone,
 * so code that changes the storage must bring data_, foreign_ and the sides into step. Copy
 * assignment and setSize build a fresh bitmap and hand it to move assignment, which does that
 * work. The drawing methods first cut their area to the bitmap in 64-bit arithmetic, then work
 * line by line through row(), which checks nothing itself.
 */
#include "runtime/Bitmap.h"

#include <algorithm>
#include <cassert>

namespace morravix {

namespace {

std::int32_t nonNegative(std::int32_t side) {
    return std::max<std::int32_t>(side, 0);
}

// [begin, end) of one axis, clipped to [0, limit).
struct Span {
    std::int64_t begin;
    std::int64_t end;
};

// The result may run backwards when the range lies wholly outside: [12, 15) against a limit of 10
// gives begin 12, end 10. Callers must treat begin >= end as empty.
Span clipSpan(std::int64_t begin, std::int64_t end, std::int64_t limit) {
    return {std::max<std::int64_t>(begin, 0), std::min<std::int64_t>(end, limit)};
}

} // namespace

Bitmap::Bitmap(std::int32_t width, std::int32_t height, Pixel fill) {
    width_ = nonNegative(width);
    height_ = nonNegative(height);
    // Widened before multiplying, since two large 32-bit sides would overflow the product.
    assert(std::int64_t{width_} * height_ <= kMaxPixels);
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    // Black, the common case, is plain zeroing, which the library does at memset speed.
    if (fill == 0) {
        owned_.resize(count);
    } else {
        owned_.assign(count, fill);
    }
    data_ = owned_.data();
}

Bitmap Bitmap::over(Pixel* memory, std::int32_t width, std::int32_t height) {
    Bitmap view;
    view.width_ = nonNegative(width);
    view.height_ = nonNegative(height);
    assert(std::int64_t{view.width_} * view.height_ <= kMaxPixels);
    view.data_ = memory;
    // Marks the memory as not ours: moves then carry the bare pointer along, and moveToLargeBlock
    // leaves the pixels where they are.
    view.foreign_ = true;
    return view;
}

void Bitmap::adopt(std::vector<Pixel>&& owned, std::int32_t width, std::int32_t height) {
    large_ = LargeBlock();
    owned_ = std::move(owned);
    // Taken after the move, because the vector now holds the buffer that was passed in.
    data_ = owned_.data();
    foreign_ = false;
    width_ = width;
    height_ = height;
}

// Reads through pixels(), so the source's kind of storage doesn't matter; the copy always lands in
// a vector of its own.
Bitmap::Bitmap(const Bitmap& other) {
    const std::span<const Pixel> from = other.pixels();
    adopt(std::vector<Pixel>(from.begin(), from.end()), other.width_, other.height_);
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    // The copy is complete before anything here changes, so a failed allocation leaves this bitmap
    // as it was.
    if (this != &other) *this = Bitmap(other);
    return *this;
}

// The member initialisers have already made this an empty bitmap, which the assignment can safely
// overwrite.
Bitmap::Bitmap(Bitmap&& other) noexcept { *this = std::move(other); }

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    if (this == &other) return *this;
    owned_ = std::move(other.owned_); // the buffer moves with its pixels
    // Asked before large_ is moved out, as it decides below where data_ points.
    const bool inLargeBlock = other.large_.data() != nullptr;
    large_ = std::move(other.large_);
    foreign_ = other.foreign_;
    data_ = foreign_ ? other.data_ : inLargeBlock ? static_cast<Pixel*>(large_.data()) : owned_.data();
    width_ = other.width_;
    height_ = other.height_;
    // Leaves the source a valid 0 x 0 bitmap that can be given a new size and used again.
    other.owned_.clear();
    other.data_ = nullptr;
    other.foreign_ = false;
    other.width_ = other.height_ = 0;
    return *this;
}

bool operator==(const Bitmap& a, const Bitmap& b) {
    if (a.width_ != b.width_ || a.height_ != b.height_) return false;
    const std::span<const Pixel> left = a.pixels();
    const std::span<const Pixel> right = b.pixels();
    // Needs the equal sides checked above: the right-hand range is given no end. All 32 bits
    // count, so a transparency mark makes two pixels differ.
    return std::equal(left.begin(), left.end(), right.begin());
}

void Bitmap::setSize(std::int32_t width, std::int32_t height) {
    *this = Bitmap(width, height);
}

void Bitmap::resizeForOverwrite(std::int32_t width, std::int32_t height) {
    const std::int32_t newWidth = nonNegative(width);
    const std::int32_t newHeight = nonNegative(height);
    assert(std::int64_t{newWidth} * newHeight <= kMaxPixels);
    // With unchanged sides the storage stays too, so a view over foreign memory remains a view.
    if (newWidth == width_ && newHeight == height_) return;
    // Foreign memory stays with its owner, a large block goes; owned_ (empty then) takes the
    // new size.
    large_ = LargeBlock();
    owned_.resize(static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight));
    data_ = owned_.data();
    foreign_ = false;
    width_ = newWidth;
    height_ = newHeight;
}

void Bitmap::moveToLargeBlock() {
    const std::size_t bytes = pixels().size_bytes();
    if (foreign_ || large_.data() != nullptr || bytes < LargeBlock::kSystemBlockSize) return;
    LargeBlock block(bytes);
    // Copied while data_ still points at the vector; the vector may be released only after data_
    // has been switched.
    std::copy(data_, data_ + pixels().size(), static_cast<Pixel*>(block.data()));
    large_ = std::move(block);
    data_ = static_cast<Pixel*>(large_.data());
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<Pixel>().swap(owned_);
}

Pixel Bitmap::pixel(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kInvalidPixel;
    return row(y)[x];
}

void Bitmap::setPixel(std::int32_t x, std::int32_t y, Pixel value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    row(y)[x] = value;
}

void Bitmap::fillRect(const Rect& rect, Pixel colour) {
    const Span xs = clipSpan(rect.left, rect.right, width_);
    const Span ys = clipSpan(rect.top, rect.bottom, height_);
    // std::fill must not get a backwards range. Rows need no such check, as their loop then
    // doesn't run.
    if (xs.begin >= xs.end) return;
    for (std::int64_t y = ys.begin; y < ys.end; ++y) {
        Pixel* line = row(static_cast<std::int32_t>(y));
        std::fill(line + xs.begin, line + xs.end, colour);
    }
}

// A pixel belongs to the ellipse when its centre lies inside it. In doubled coordinates
// about the box's centre, pixel offsets are odd or even integers alike on both sides, so
// the shape mirrors exactly; long double keeps the test exact for every box of sane size.
void Bitmap::ellipse(const Rect& box, Pixel pen, Pixel brush) {
    const std::int64_t boxWidth = std::int64_t{box.right} - box.left;
    const std::int64_t boxHeight = std::int64_t{box.bottom} - box.top;
    if (boxWidth <= 0 || boxHeight <= 0) return;
    const long double w2 = static_cast<long double>(boxWidth) * boxWidth;
    const long double h2 = static_cast<long double>(boxHeight) * boxHeight;
    const std::int64_t sumX = std::int64_t{box.left} + box.right;
    const std::int64_t sumY = std::int64_t{box.top} + box.bottom;
    // For an even width this is the left one of the two central columns: 1 for a box from 0 to 4.
    const std::int64_t middle = box.left + (boxWidth - 1) / 2; // the widest column of a row

    // The inside columns [first, last] of row y: one run, mirrored about the centre.
    struct Columns {
        // The defaults form an empty run: covers() is false for every x, and the drawing loop gets
        // no columns.
        std::int64_t first = 1;
        std::int64_t last = 0;
        bool covers(std::int64_t x) const { return x >= first && x <= last; }
    };
    auto columnsOf = [&](std::int64_t y) {
        Columns columns;
        if (y < box.top || y >= box.bottom) return columns;
        const long double dy = static_cast<long double>(2 * y + 1 - sumY);
        auto inside = [&](std::int64_t x) {
            const long double dx = static_cast<long double>(2 * x + 1 - sumX);
            // The ellipse equation multiplied through by w2 * h2, which avoids division. In a 4 x
            // 4 box, row 0 has dy = -3: column 0 gives 288 > 256, outside; column 1 gives 160,
            // inside.
            return dx * dx * h2 + dy * dy * w2 <= w2 * h2;
        };
        if (!inside(middle)) return columns;
        // Columns are inside from the first one up to the middle: search for the first.
        std::int64_t low = box.left;
        std::int64_t high = middle;
        while (low < high) {
            const std::int64_t probe = low + (high - low) / 2;
            if (inside(probe)) high = probe;
            else low = probe + 1;
        }
        columns.first = low;
        // The mirror image of the first column: in that 4 x 4 box sumX is 4, so first 1 gives last
        // 2.
        columns.last = sumX - 1 - low;
        return columns;
    };

    const Span xs = clipSpan(box.left, box.right, width_);
    const Span ys = clipSpan(box.top, box.bottom, height_);
    for (std::int64_t y = ys.begin; y < ys.end; ++y) {
        const Columns here = columnsOf(y);
        // Neighbours are tested against the box, not the bitmap, so an ellipse cut off by the
        // bitmap's edge gets no false outline there.
        const Columns above = columnsOf(y - 1);
        const Columns below = columnsOf(y + 1);
        Pixel* line = row(static_cast<std::int32_t>(y));
        const std::int64_t from = std::max(here.first, xs.begin);
        const std::int64_t to = std::min(here.last + 1, xs.end);
        for (std::int64_t x = from; x < to; ++x) {
            // The one-pixel pen traces the pixels that touch the outside.
            const bool edge = x == here.first || x == here.last || !above.covers(x) || !below.covers(x);
            line[x] = edge ? pen : brush;
        }
    }
}

void Bitmap::blockTransfer(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                           const Bitmap& source, std::int32_t sourceX, std::int32_t sourceY, RasterOp op) {
    if (width <= 0 || height <= 0) return;
    // Offsets into the area that both bitmaps cover.
    const std::int64_t fromX = std::max({std::int64_t{0}, -std::int64_t{x}, -std::int64_t{sourceX}});
    const std::int64_t fromY = std::max({std::int64_t{0}, -std::int64_t{y}, -std::int64_t{sourceY}});
    const std::int64_t toX = std::min({std::int64_t{width}, std::int64_t{width_} - x, std::int64_t{source.width_} - sourceX});
    const std::int64_t toY = std::min({std::int64_t{height}, std::int64_t{height_} - y, std::int64_t{source.height_} - sourceY});
    if (fromX >= toX || fromY >= toY) return;
    const std::size_t count = static_cast<std::size_t>(toX - fromX);
    for (std::int64_t offsetY = fromY; offsetY < toY; ++offsetY) {
        Pixel* target = row(static_cast<std::int32_t>(y + offsetY)) + (x + fromX);
        const Pixel* from = source.row(static_cast<std::int32_t>(sourceY + offsetY)) + (sourceX + fromX);
        switch (op) {
        case RasterOp::SrcCopy:
            std::copy_n(from, count, target);
            break;
        case RasterOp::SrcAnd:
            // Black in the source clears the target and white keeps its colour, though white's
            // zero top byte clears the target's top byte.
            for (std::size_t i = 0; i < count; ++i) target[i] &= from[i];
            break;
        }
    }
}

void Bitmap::draw(std::int32_t x, std::int32_t y, const Bitmap& source) {
    blockTransfer(x, y, source.width_, source.height_, source, 0, 0, RasterOp::SrcCopy);
}

// Target pixel i takes source pixel floor(i * sourceSize / targetSize), so the top-left
// corner stays the top-left corner at every scale.
void Bitmap::stretchFrom(const Bitmap& source) {
    if (empty() || source.empty()) return;
    // Source columns are worked out once, not again for each row. Scaling 10 columns to 4 picks 0,
    // 2, 5 and 7.
    std::vector<std::int32_t> columns(static_cast<std::size_t>(width_));
    for (std::int32_t x = 0; x < width_; ++x) {
        columns[static_cast<std::size_t>(x)] = static_cast<std::int32_t>(std::int64_t{x} * source.width_ / width_);
    }
    for (std::int32_t y = 0; y < height_; ++y) {
        // The product is formed in 64 bits; as y < height_, the quotient stays below
        // source.height_.
        const Pixel* from = source.row(static_cast<std::int32_t>(std::int64_t{y} * source.height_ / height_));
        Pixel* target = row(y);
        for (std::int32_t x = 0; x < width_; ++x) target[x] = from[columns[static_cast<std::size_t>(x)]];
    }
}

} // namespace morravix
