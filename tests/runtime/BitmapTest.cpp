/*
 * Pins down how a bitmap stores, copies, clips and scales pixels by drawing into small bitmaps and
 * comparing the result with what is expected pixel by pixel. Sources mostly come from numbered,
 * whose pixels all differ, and targets mostly start in kBackground, so both a misplaced pixel and
 * a wrongly touched one show. The fill and block transfer tests run over tables of cases and work
 * out with plain bounds tests which pixels should change, as a check on the clipping under test.
 * The tests share no state, so each can run alone.
 */
#include "runtime/Bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morravix {
namespace {

// No pixel from numbered has this value at the sizes used here, so a pixel that still holds it was
// not drawn on.
constexpr Pixel kBackground = 0xABCDEF;

// Every pixel different, so a copy from the wrong place shows.
Bitmap numbered(std::int32_t width, std::int32_t height) {
    Bitmap bitmap(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        // The row goes into the top byte and the column into the low ones, both counted from one:
        // (2, 1) becomes 0x020003. Counting from one also keeps (0, 0) from being black.
        for (std::int32_t x = 0; x < width; ++x) bitmap.setPixel(x, y, static_cast<Pixel>(0x010000 * (y + 1) + x + 1));
    }
    return bitmap;
}

// Copies the pixels out so that gtest can compare and print whole pictures. It relies on row(y)
// pointing at width() pixels in one stretch.
std::vector<std::vector<Pixel>> grid(const Bitmap& bitmap) {
    std::vector<std::vector<Pixel>> rows;
    for (std::int32_t y = 0; y < bitmap.height(); ++y) {
        rows.emplace_back(bitmap.row(y), bitmap.row(y) + bitmap.width());
    }
    return rows;
}

TEST(BitmapTest, SidesBelowZeroCountAsZeroAndNewSizeIsBlack) {
    const Bitmap negative(-3, 5);
    EXPECT_EQ(negative.width(), 0);
    EXPECT_EQ(negative.height(), 5);
    EXPECT_TRUE(negative.empty());

    Bitmap bitmap(2, 2, kWhite);
    // The old pixels were white, so one that survived the change of size would show among the
    // black.
    bitmap.setSize(3, 1);
    EXPECT_EQ(grid(bitmap), (std::vector<std::vector<Pixel>>{{kBlack, kBlack, kBlack}}));
}

// A bitmap over memory it does not own draws into that memory; copies, and a new size,
// take pixels of their own and leave the memory alone.
TEST(BitmapTest, ABitmapOverForeignMemoryDrawsThereAndCopiesOwnTheirPixels) {
    std::vector<Pixel> memory(4 * 3 + 1, kBackground); // one pixel past the end, to see overruns
    Bitmap view = Bitmap::over(memory.data(), 4, 3);
    view.fillRect({0, 0, 4, 3}, kBlack);
    // The source's (0, 0) lands at index 1 * 4 + 1 = 5 and its (1, 1) at 2 * 4 + 2 = 10. Index 12
    // is the spare pixel behind the twelve of the view and must keep its value.
    view.draw(1, 1, numbered(2, 2));
    EXPECT_EQ(memory[1 * 4 + 1], 0x010001u);
    EXPECT_EQ(memory[2 * 4 + 2], 0x020002u);
    EXPECT_EQ(memory[12], kBackground);

    Bitmap copy = view;
    copy.setPixel(0, 0, kWhite);
    EXPECT_EQ(memory[0], kBlack);
    copy.setPixel(0, 0, kBlack);
    EXPECT_EQ(copy, view); // the same pixels, wherever they are kept

    Bitmap moved = std::move(view);
    moved.setPixel(3, 2, kWhite);
    EXPECT_EQ(memory[11], kWhite); // a move keeps the memory
    moved.resizeForOverwrite(4, 3);
    moved.setPixel(3, 0, kWhite);
    EXPECT_EQ(memory[3], kWhite); // the same size keeps it too
    // Only a different size parts the bitmap from the foreign memory: the fill that follows goes
    // to new pixels, and memory[0] stays black.
    moved.resizeForOverwrite(2, 2);
    moved.fillRect({0, 0, 2, 2}, 0x123456);
    EXPECT_EQ(memory[0], kBlack);
    EXPECT_EQ(moved.pixel(1, 1), 0x123456u);
}

TEST(BitmapTest, ABitmapMovedToALargeBlockKeepsItsPixelsThroughCopiesMovesAndNewSizes) {
    // 1024 x 1024 pixels: 4 MiB, large enough for a block of its own.
    Bitmap big(1024, 1024, kBackground);
    // Ends exactly in the bottom right corner, as 1000 + 24 and 1020 + 4 are both 1024. The last
    // pixel is therefore 0x040018 and not background, which shows later that the tail came along
    // too.
    big.draw(1000, 1020, numbered(24, 4));
    const Bitmap before = big;
    big.moveToLargeBlock();
    EXPECT_EQ(big, before);
    EXPECT_EQ(big.capacity(), 0u); // no longer in owned storage
    big.setPixel(5, 5, kWhite);
    EXPECT_EQ(big.pixel(5, 5), kWhite);

    Bitmap copy = big;
    copy.setPixel(5, 5, kBlack);
    EXPECT_EQ(big.pixel(5, 5), kWhite); // a copy owns its pixels
    Bitmap moved = std::move(big);
    EXPECT_EQ(moved.pixel(5, 5), kWhite);
    EXPECT_EQ(moved.pixel(1023, 1023), before.pixel(1023, 1023));
    moved = copy; // over a bitmap in a large block
    EXPECT_EQ(moved.pixel(5, 5), kBlack);
    moved.moveToLargeBlock();
    // From a large block down to six pixels; the last of them, (2, 1), is read back below.
    moved.resizeForOverwrite(3, 2);
    moved.fillRect({0, 0, 3, 2}, 0x123456);
    EXPECT_EQ(moved.pixel(2, 1), 0x123456u);

    // Sixteen pixels are too few for a block of their own, so the capacity stays above zero where
    // that of the big bitmap fell to 0.
    Bitmap small = numbered(4, 4);
    const Bitmap smallBefore = small;
    small.moveToLargeBlock(); // stays where it is
    EXPECT_EQ(small, smallBefore);
    EXPECT_GT(small.capacity(), 0u);
}

TEST(BitmapTest, PixelAccessOutsideIsHarmless) {
    Bitmap bitmap(3, 2, kBackground);
    // One step past each side, then both extremes at once. Without a check on x, (3, 0) would
    // become index 0 * 3 + 3, which is the valid pixel (0, 1).
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {INT32_MIN, INT32_MAX}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(bitmap.pixel(x, y), kInvalidPixel);
        bitmap.setPixel(x, y, kWhite);
    }
    // Comparing the whole bitmap also catches a write that slipped into another row.
    EXPECT_EQ(bitmap, Bitmap(3, 2, kBackground));
    // The last valid corner must still take a pixel, or the bounds check would be one too strict.
    bitmap.setPixel(2, 1, kWhite);
    EXPECT_EQ(bitmap.pixel(2, 1), kWhite);
}

struct FillCase {
    const char* name;
    // Left, top, right, bottom, with right and bottom exclusive: {1, 1, 3, 2} covers just (1, 1)
    // and (2, 1).
    Rect rect;
};

TEST(BitmapTest, FillRectIsClippedOnEverySide) {
    // The case all around is 2^32 - 1 wide, so a width computed as right - left in 32 bits would
    // overflow. The inverted one has left 3 and right 1; no column is both at least 3 and below 1,
    // so nothing may be painted.
    const std::vector<FillCase> cases = {
        {"inside", {1, 1, 3, 2}},
        {"over the left", {-5, 0, 2, 1}},
        {"over the top", {1, -9, 2, 2}},
        {"over the right", {3, 0, 100, 3}},
        {"over the bottom", {0, 2, 1, 50}},
        {"all around", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
        {"outside", {5, 0, 9, 3}},
        {"inverted", {3, 2, 1, 1}},
        {"empty", {2, 1, 2, 3}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bitmap(4, 3, kBackground);
        bitmap.fillRect(c.rect, kWhite);
        for (std::int32_t y = 0; y < 3; ++y) {
            for (std::int32_t x = 0; x < 4; ++x) {
                const bool covered = x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom;
                EXPECT_EQ(bitmap.pixel(x, y), covered ? kWhite : kBackground) << x << "," << y;
            }
        }
    }
}

// The first four numbers give the rectangle in the target. sourceX and sourceY name the source
// pixel that belongs to its top left corner, even when that corner is clipped away.
struct TransferCase {
    const char* name;
    std::int32_t x, y, width, height, sourceX, sourceY;
};

// Clipping against the target and against the source: target pixels whose source lies
// outside the source keep what they held.
TEST(BitmapTest, BlockTransferCopiesOnlyWhereBothBitmapsReach) {
    // Clipping on one side has to shift the other. With the target corner at (-1, -1), target (0,
    // 0) takes source (1, 1), not (0, 0). With the source corner at (-1, -2), only target (1, 2)
    // and (2, 2) are written, from source (0, 0) and (1, 0).
    const std::vector<TransferCase> cases = {
        {"inside", 1, 1, 2, 2, 0, 0},
        {"target left and top", -1, -1, 3, 3, 0, 0},
        {"target right and bottom", 3, 2, 4, 4, 1, 1},
        {"source left and top", 0, 0, 3, 3, -1, -2},
        {"source right and bottom", 0, 0, 4, 3, 2, 1},
        {"whole", 0, 0, 5, 4, 0, 0},
        {"far outside", INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
        {"nothing", 0, 0, 0, 3, 0, 0},
    };
    const Bitmap source = numbered(4, 3);
    for (const TransferCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One pixel wider and higher than the source, so even the whole case leaves a last column
        // and row that must stay background.
        Bitmap target(5, 4, kBackground);
        target.blockTransfer(c.x, c.y, c.width, c.height, source, c.sourceX, c.sourceY, RasterOp::SrcCopy);
        for (std::int32_t y = 0; y < 4; ++y) {
            for (std::int32_t x = 0; x < 5; ++x) {
                // Needs 64 bits: in the case far outside, x = 0 gives 0 - INT32_MAX + INT32_MIN =
                // -4294967295.
                const std::int64_t offsetX = std::int64_t{x} - c.x;
                const std::int64_t offsetY = std::int64_t{y} - c.y;
                const std::int64_t fromX = offsetX + c.sourceX;
                const std::int64_t fromY = offsetY + c.sourceY;
                const bool copied = offsetX >= 0 && offsetX < c.width && offsetY >= 0 && offsetY < c.height && fromX >= 0 &&
                                    fromX < 4 && fromY >= 0 && fromY < 3;
                const Pixel expected = copied ? source.pixel(static_cast<std::int32_t>(fromX), static_cast<std::int32_t>(fromY)) : kBackground;
                EXPECT_EQ(target.pixel(x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST(BitmapTest, SrcAndKeepsTheBitsSetInBoth) {
    Bitmap source(2, 1);
    source.setPixel(0, 0, 0x0FFF0F);
    source.setPixel(1, 0, kWhite);
    Bitmap target(3, 1, 0xF0F0F0);
    // Byte by byte, 0xF0F0F0 & 0x0FFF0F is 0x00F000, while white leaves the target as it was.
    // Pixel 0 lies left of the rectangle and is not touched.
    target.blockTransfer(1, 0, 2, 1, source, 0, 0, RasterOp::SrcAnd);
    EXPECT_EQ(grid(target), (std::vector<std::vector<Pixel>>{{0xF0F0F0, 0x00F000, 0xF0F0F0}}));

    // A white disc on black, ANDed with a picture: the picture inside, black outside.
    Bitmap mask(2, 1, kBlack);
    mask.setPixel(1, 0, kWhite);
    const Bitmap picture = numbered(2, 1);
    mask.blockTransfer(0, 0, 2, 1, picture, 0, 0, RasterOp::SrcAnd);
    EXPECT_EQ(grid(mask), (std::vector<std::vector<Pixel>>{{kBlack, picture.pixel(1, 0)}}));
}

TEST(BitmapTest, DrawIsAnOpaqueClippedCopyOfTheWholeSource) {
    const Bitmap source = numbered(2, 2);
    Bitmap target(3, 3, kBackground);
    // Only source (1, 0) reaches the target, at (0, 2): column 0 falls off the left side and row 1
    // off the bottom.
    target.draw(-1, 2, source);
    const Pixel b = kBackground;
    EXPECT_EQ(grid(target), (std::vector<std::vector<Pixel>>{{b, b, b}, {b, b, b}, {source.pixel(1, 0), b, b}}));

    Bitmap whole(2, 2, kBackground);
    whole.draw(0, 0, source);
    EXPECT_EQ(whole, source);
}

TEST(BitmapTest, StretchUpRepeatsEachPixel) {
    const Bitmap source = numbered(2, 2);
    Bitmap target(4, 4, kBackground);
    target.stretchFrom(source);
    const Pixel a = source.pixel(0, 0), b = source.pixel(1, 0), c = source.pixel(0, 1), d = source.pixel(1, 1);
    EXPECT_EQ(grid(target), (std::vector<std::vector<Pixel>>{{a, a, b, b}, {a, a, b, b}, {c, c, d, d}, {c, c, d, d}}));
}

TEST(BitmapTest, StretchDownTakesEveryOtherPixelFromTheCorner) {
    const Bitmap source = numbered(4, 4);
    Bitmap target(2, 2, kBackground);
    // Pixels are picked, not averaged: target (1, 1) is exactly source (2, 2), and a mean of
    // neighbours would give a value found nowhere in the expected grid.
    target.stretchFrom(source);
    EXPECT_EQ(grid(target), (std::vector<std::vector<Pixel>>{{source.pixel(0, 0), source.pixel(2, 0)},
                                                              {source.pixel(0, 2), source.pixel(2, 2)}}));
}

TEST(BitmapTest, StretchByUnevenFactorsKeepsOrderAndCorners) {
    const Bitmap source = numbered(3, 5);
    Bitmap target(7, 2);
    target.stretchFrom(source);
    EXPECT_EQ(target.pixel(0, 0), source.pixel(0, 0));
    for (std::int32_t y = 0; y < 2; ++y) {
        for (std::int32_t x = 1; x < 7; ++x) {
            // Within a row the values of numbered grow with x, so comparing values compares source
            // columns.
            EXPECT_GE(target.pixel(x, y), target.pixel(x - 1, y)) << "columns run left to right";
        }
    }
    EXPECT_EQ(target.pixel(6, 0), source.pixel(2, 0));
    EXPECT_EQ(target.pixel(0, 1), source.pixel(0, 2));

    Bitmap same(3, 5);
    same.stretchFrom(source);
    EXPECT_EQ(same, source);
}

TEST(BitmapTest, StretchFromAnEmptyBitmapLeavesTheTarget) {
    Bitmap target(2, 2, kBackground);
    target.stretchFrom(Bitmap());
    EXPECT_EQ(target, Bitmap(2, 2, kBackground));
}

// The covered pixels of each row of `box` in `bitmap`, which must form one run.
struct RowSpan {
    std::int32_t first = -1;
    std::int32_t last = -1;
};

// Gives the first and last column of the colour in row y, or -1 for both if it does not occur. A
// gap is reported as a failure, but the scan goes on and the span then reaches across it.
RowSpan spanOf(const Bitmap& bitmap, std::int32_t y, Pixel colour) {
    RowSpan span;
    for (std::int32_t x = 0; x < bitmap.width(); ++x) {
        if (bitmap.pixel(x, y) != colour) continue;
        if (span.first < 0) span.first = x;
        EXPECT_TRUE(span.last < 0 || span.last == x - 1) << "row " << y << " has a gap before " << x;
        span.last = x;
    }
    return span;
}

struct DiscCase {
    const char* name;
    std::int32_t side; // of the black square
    // Must be square with left equal to top, since the test mirrors both axes with one sum and
    // also swaps x and y.
    Rect box;
};

TEST(BitmapTest, DiscsAreSymmetricAndFillTheirBox) {
    const std::vector<DiscCase> cases = {
        {"frames of 30 x 40", 54, {2, 2, 50, 50}},
        {"frames of 3 x 4", 9, {2, 2, 5, 5}},
        {"odd diameter", 12, {2, 2, 9, 9}},
    };
    for (const DiscCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bitmap(c.side, c.side, kBlack);
        bitmap.ellipse(c.box, kWhite, kWhite);
        // Opposite pixels add up to this: for {2, 2, 50, 50} it is 51, so column 2 pairs with
        // column 49.
        const std::int32_t mirror = c.box.left + c.box.right - 1;
        for (std::int32_t y = 0; y < c.side; ++y) {
            for (std::int32_t x = 0; x < c.side; ++x) {
                const Pixel here = bitmap.pixel(x, y);
                const bool inBox = x >= c.box.left && x < c.box.right && y >= c.box.top && y < c.box.bottom;
                if (!inBox) {
                    EXPECT_EQ(here, kBlack) << x << "," << y << " lies outside the box";
                    continue;
                }
                EXPECT_EQ(here, bitmap.pixel(mirror - x, y)) << x << "," << y;
                EXPECT_EQ(here, bitmap.pixel(x, mirror - y)) << x << "," << y;
                EXPECT_EQ(here, bitmap.pixel(y, x)) << x << "," << y;
            }
        }
        // Rows widen towards the middle, where the disc touches the box's sides.
        const std::int32_t middle = (c.box.top + c.box.bottom - 1) / 2;
        const RowSpan widest = spanOf(bitmap, middle, kWhite);
        EXPECT_EQ(widest.first, c.box.left);
        EXPECT_EQ(widest.last, c.box.right - 1);
        // The upper half is enough, as the lower one was compared with it above. A row may not
        // begin further left than the row below it, and no row above the middle may be empty.
        for (std::int32_t y = c.box.top + 1; y <= middle; ++y) {
            const RowSpan above = spanOf(bitmap, y - 1, kWhite);
            const RowSpan here = spanOf(bitmap, y, kWhite);
            EXPECT_GE(above.first, here.first) << "row " << y;
            EXPECT_GE(above.first, 0) << "top row " << y - 1 << " touches the box";
        }
    }
}

TEST(BitmapTest, LargeDiscIsRoundNotSquare) {
    Bitmap bitmap(54, 54, kBlack);
    bitmap.ellipse({2, 2, 50, 50}, kWhite, kWhite);
    EXPECT_EQ(bitmap.pixel(26, 26), kWhite);
    // The last point is the telling one: the centre of (8, 8) is 17.5 from the middle both ways,
    // about 24.75 in all, just beyond the radius of 24. A square with slightly cut corners would
    // cover it.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{2, 2}, {49, 2}, {2, 49}, {49, 49}, {8, 8}}) {
        EXPECT_EQ(bitmap.pixel(x, y), kBlack) << "corner " << x << "," << y;
    }
    // Centres of the pixels of the top row lie within a radius of 24 around (26, 26).
    const RowSpan top = spanOf(bitmap, 2, kWhite);
    EXPECT_GT(top.first, 2);
    EXPECT_LT(top.last, 49);
}

TEST(BitmapTest, EllipseOutlineIsInThePenAndInsideInTheBrush) {
    constexpr Pixel kPen = 0xFF0000;
    constexpr Pixel kBrush = 0x00FF00;
    Bitmap bitmap(9, 9, kBlack);
    bitmap.ellipse({1, 1, 8, 8}, kPen, kBrush);
    EXPECT_EQ(bitmap.pixel(4, 4), kBrush);
    // Diagonally next to the middle; an outline thicker than its one pixel would soon reach here.
    EXPECT_EQ(bitmap.pixel(3, 3), kBrush);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{1, 4}, {7, 4}, {4, 1}, {4, 7}}) {
        EXPECT_EQ(bitmap.pixel(x, y), kPen) << x << "," << y;
    }
    EXPECT_EQ(bitmap.pixel(1, 1), kBlack);
}

TEST(BitmapTest, EllipseIsClippedLikeTheSameEllipseInALargerBitmap) {
    const Rect box{-10, -6, 10, 8};
    Bitmap small(5, 5, kBlack);
    small.ellipse(box, kWhite, 0x808080);
    Bitmap large(40, 40, kBlack);
    // Moved by 20 the box becomes {10, 14, 30, 28}, which lies wholly inside 40 x 40, so this
    // ellipse is drawn without clipping and serves as the model.
    large.ellipse({box.left + 20, box.top + 20, box.right + 20, box.bottom + 20}, kWhite, 0x808080);
    for (std::int32_t y = 0; y < 5; ++y) {
        for (std::int32_t x = 0; x < 5; ++x) EXPECT_EQ(small.pixel(x, y), large.pixel(x + 20, y + 20)) << x << "," << y;
    }
    Bitmap untouched(3, 3, kBackground);
    // An inverted box draws nothing. In the box after it, left + right does not fit into 32 bits,
    // though it is only 4 wide.
    untouched.ellipse({5, 5, 2, 2}, kWhite, kWhite);
    untouched.ellipse({INT32_MIN, INT32_MIN, INT32_MIN + 4, INT32_MIN + 4}, kWhite, kWhite);
    EXPECT_EQ(untouched, Bitmap(3, 3, kBackground));
}

} // namespace
} // namespace morravix
