#include "runtime/ImageList.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/Errors.h"
#include "runtime/Texts.h"

namespace morravix {
namespace {

constexpr Pixel kKey = 0xFF00FF;
constexpr Pixel kBackground = 0x123456;
constexpr Pixel kA = 0x0000AA;
constexpr Pixel kB = 0x00BB00;

// A 3 x 2 frame: the key colour on the left column, two colours elsewhere.
Bitmap frame() {
    Bitmap bitmap(3, 2, kKey);
    bitmap.setPixel(1, 0, kA);
    bitmap.setPixel(2, 0, kB);
    bitmap.setPixel(1, 1, kB);
    bitmap.setPixel(2, 1, kA);
    return bitmap;
}

TEST(ImageListTest, StartsEmptyAt64By64) {
    const ImageList list;
    EXPECT_EQ(list.width(), 64);
    EXPECT_EQ(list.height(), 64);
    EXPECT_EQ(list.count(), 0);
}

TEST(ImageListTest, ResetRefusesSidesBelowOne) {
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{0, 5}, {5, 0}, {-1, 5}, {5, INT32_MIN}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        ImageList list;
        list.reset(3, 2);
        list.addMasked(frame(), kKey);
        try {
            list.reset(width, height);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), kJapaneseTexts.invalidImageSize);
        }
        EXPECT_EQ(list.count(), 1) << "a refused reset changes nothing";
        EXPECT_EQ(list.width(), 3);
    }
}

TEST(ImageListTest, ResetEmptiesTheListAndSetsTheSize) {
    ImageList list;
    list.reset(3, 2);
    list.addMasked(frame(), kKey);
    list.reset(1, 40000);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.width(), 1);
    EXPECT_EQ(list.height(), 40000);
}

TEST(ImageListTest, DrawLeavesTheTargetUnderTransparentPixels) {
    ImageList list;
    list.reset(3, 2);
    list.addMasked(frame(), kKey);
    Bitmap target(4, 3, kBackground);
    list.draw(target, 0, 1, 1);
    const Pixel g = kBackground;
    const std::vector<std::vector<Pixel>> expected{{g, g, g, g}, {g, g, kA, kB}, {g, g, kB, kA}};
    for (std::int32_t y = 0; y < 3; ++y) {
        for (std::int32_t x = 0; x < 4; ++x) EXPECT_EQ(target.pixel(x, y), expected[y][x]) << x << "," << y;
    }
}

TEST(ImageListTest, EachImageKeepsItsOwnKey) {
    ImageList list;
    list.reset(3, 2);
    list.addMasked(frame(), kKey);
    list.addMasked(frame(), kA); // the same pixels, keyed on another colour
    Bitmap target(3, 2, kBackground);
    list.draw(target, 1, 0, 0);
    EXPECT_EQ(target.pixel(0, 0), kKey);
    EXPECT_EQ(target.pixel(1, 0), kBackground);
    EXPECT_EQ(target.pixel(2, 0), kB);
    EXPECT_EQ(target.pixel(2, 1), kBackground);
}

TEST(ImageListTest, MarkedPixelsAreTransparentAndTheMarkNeverReachesTheTarget) {
    Bitmap image = frame();
    image.setPixel(1, 0, kA | kTransparentMark);
    image.setPixel(2, 0, 0x010203 | 0x7F000000); // not fully marked: a colour
    ImageList list;
    list.reset(3, 2);
    list.addMasked(image, kKey);
    Bitmap target(3, 2, kBackground);
    list.draw(target, 0, 0, 0);
    EXPECT_EQ(target.pixel(1, 0), kBackground);
    EXPECT_EQ(target.pixel(2, 0), 0x010203);

    const Bitmap withMask = list.imageWithMask(0);
    EXPECT_EQ(withMask.pixel(0, 0), kKey | kTransparentMark);
    EXPECT_EQ(withMask.pixel(1, 0), kA | kTransparentMark);
    EXPECT_EQ(withMask.pixel(1, 1), kB);
}

// Rows far wider than a handful of pixels: long opaque and transparent stretches, single
// pixels of either kind, marked pixels and a run reaching the right edge, each drawn and
// read back against the pixel rule itself.
TEST(ImageListTest, WideRowsFollowThePixelRule) {
    constexpr std::int32_t kWidth = 203;
    constexpr std::int32_t kHeight = 6;
    Bitmap image(kWidth, kHeight);
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < kWidth; ++x) {
            Pixel pixel = 0x010101 * static_cast<Pixel>((x * 3 + y) % 200 + 1);
            switch (y) {
            case 0: if (x >= 40 && x < 150) pixel = kKey; break;           // one long gap
            case 1: if (x % 7 == 0) pixel = kKey; break;                   // many short gaps
            case 2: if (x % 2 == 1) pixel |= kTransparentMark; break;     // every other pixel marked
            case 3: if (x != 64 && x != 65 && x != 202) pixel = kKey; break; // lone opaque pixels
            case 4: if (x == 31 || x == 32 || x == 0) pixel = kKey; break;   // gaps at block borders
            default: pixel |= 0x05000000; break;                            // a stray top byte is no mark
            }
            image.setPixel(x, y, pixel);
        }
    }
    ImageList list;
    list.reset(kWidth, kHeight);
    list.addMasked(image, kKey);
    Bitmap target(kWidth, kHeight, kBackground);
    list.draw(target, 0, 0, 0);
    const Bitmap withMask = list.imageWithMask(0);
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < kWidth; ++x) {
            const Pixel source = image.pixel(x, y);
            const bool clear = source == kKey || (source & kTransparentMark) == kTransparentMark;
            const Pixel colour = source & ~kTransparentMark;
            ASSERT_EQ(target.pixel(x, y), clear ? kBackground : colour) << x << "," << y;
            ASSERT_EQ(withMask.pixel(x, y), clear ? (colour | kTransparentMark) : colour) << x << "," << y;
        }
    }
}

struct ClipCase {
    const char* name;
    std::int32_t x, y;
};

TEST(ImageListTest, DrawIsClippedOnEverySide) {
    const std::vector<ClipCase> cases = {
        {"left", -2, 0}, {"top", 1, -1}, {"right", 3, 1}, {"bottom", 0, 2},
        {"far away", INT32_MAX, INT32_MIN}, {"far before", INT32_MIN, INT32_MIN},
    };
    const Bitmap image = frame();
    ImageList list;
    list.reset(3, 2);
    list.addMasked(image, kKey);
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap target(4, 3, kBackground);
        list.draw(target, 0, c.x, c.y);
        for (std::int32_t y = 0; y < 3; ++y) {
            for (std::int32_t x = 0; x < 4; ++x) {
                const std::int64_t fromX = std::int64_t{x} - c.x;
                const std::int64_t fromY = std::int64_t{y} - c.y;
                Pixel expected = kBackground;
                if (fromX >= 0 && fromX < 3 && fromY >= 0 && fromY < 2) {
                    const Pixel source = image.pixel(static_cast<std::int32_t>(fromX), static_cast<std::int32_t>(fromY));
                    if (source != kKey) expected = source;
                }
                EXPECT_EQ(target.pixel(x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST(ImageListTest, IndexOutsideTheListDrawsNothing) {
    ImageList list;
    list.reset(3, 2);
    list.addMasked(frame(), kKey);
    Bitmap target(3, 2, kBackground);
    list.draw(target, 1, 0, 0);
    list.draw(target, -1, 0, 0);
    EXPECT_EQ(target, Bitmap(3, 2, kBackground));
}

// A picture that differs from image to image: keyed pixels where rows of 32 pixels are cut
// into blocks, a long transparent stretch, marked pixels and stray top bytes.
Bitmap patterned(std::int32_t width, std::int32_t height, std::int32_t seed) {
    Bitmap image(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            Pixel pixel = 0x010101 * static_cast<Pixel>((x * 5 + y * 3 + seed * 7) % 251 + 1);
            if (y % 4 == 0 && (x % 32 == 0 || x % 32 == 31)) pixel = kKey;
            if (y % 4 == 1 && x >= width / 3 && x < width / 3 + 40) pixel = kKey;
            if (y % 4 == 2 && (x + seed) % 3 == 0) pixel |= kTransparentMark;
            if (y % 4 == 3 && x % 5 == 0) pixel |= 0x01000000;
            image.setPixel(x, y, pixel);
        }
    }
    return image;
}

// Draws image `index` of `list` over a plain background and counts the pixels that break
// the pixel rule against `source`, drawn and read back with its mask.
std::int64_t pixelsOffTheRule(const ImageList& list, std::int32_t index, const Bitmap& source) {
    Bitmap target(source.width(), source.height(), kBackground);
    list.draw(target, index, 0, 0);
    const Bitmap withMask = list.imageWithMask(index);
    std::int64_t wrong = 0;
    for (std::int32_t y = 0; y < source.height(); ++y) {
        for (std::int32_t x = 0; x < source.width(); ++x) {
            const Pixel pixel = source.pixel(x, y);
            const bool clear = pixel == kKey || (pixel & kTransparentMark) == kTransparentMark;
            const Pixel colour = pixel & ~kTransparentMark;
            if (target.pixel(x, y) != (clear ? kBackground : colour)) ++wrong;
            if (withMask.pixel(x, y) != (clear ? (colour | kTransparentMark) : colour)) ++wrong;
        }
    }
    return wrong;
}

struct SizeCase {
    std::int32_t width, height;
};

// All images live in one block that grows: images added past the reservation, after a
// reset to another size, in a copy and after a move keep exactly their pixels and masks.
// The sizes give rows of whole and broken 32-pixel blocks, and a block from the system.
TEST(ImageListTest, ImagesKeepTheirPixelsAsTheBlockGrows) {
    for (const SizeCase& size : std::vector<SizeCase>{{64, 5}, {37, 6}, {1024, 600}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        ImageList list;
        list.reset(size.height, size.width); // another size first, so that reset has storage to keep
        list.reserve(3);
        list.addMasked(patterned(size.height, size.width, 9), kKey);
        list.reset(size.width, size.height);
        EXPECT_EQ(list.count(), 0);
        list.reserve(2);
        std::vector<Bitmap> sources;
        for (std::int32_t seed = 0; seed < 5; ++seed) {
            sources.push_back(patterned(size.width, size.height, seed));
            list.addMasked(sources.back(), kKey);
        }
        ASSERT_EQ(list.count(), 5);
        const ImageList copy = list;
        ImageList moved = std::move(list);
        for (std::int32_t index = 0; index < 5; ++index) {
            SCOPED_TRACE("image " + std::to_string(index));
            EXPECT_EQ(pixelsOffTheRule(moved, index, sources[static_cast<std::size_t>(index)]), 0);
            EXPECT_EQ(pixelsOffTheRule(copy, index, sources[static_cast<std::size_t>(index)]), 0);
        }
        EXPECT_EQ(list.count(), 0) << "a moved-from list is empty";
        list.addMasked(sources[1], kKey);
        EXPECT_EQ(pixelsOffTheRule(list, 0, sources[1]), 0) << "and usable at its size";
    }
}

} // namespace
} // namespace morravix
