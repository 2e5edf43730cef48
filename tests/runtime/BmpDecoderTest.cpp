/*
 * Builds BMP files in memory, decodes them and compares the pixels, then does the same with files
 * from the test data folder. The helpers indexed, direct and runLength fill a BmpLayout, writeBmp
 * makes bytes of it, and rowsOf lays out the decoded bitmap with the top row first. File rows are
 * given in the order they are stored, so expected rows look upside down beside them unless the
 * height is negative. Broken input goes through errorOf and is told apart by its message: for BMP
 * data, streamReadError where the bytes run out and invalidBitmap where the header cannot be
 * accepted.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/BmpWriter.h"
#include "runtime/Errors.h"
#include "runtime/ImageFile.h"
#include "runtime/Texts.h"

namespace morravix {
namespace {

using testing::BmpLayout;
using testing::packRows;
using testing::writeBmp;
using Rows = std::vector<std::vector<Pixel>>;
using Values = std::vector<std::vector<std::uint32_t>>;

// Reads a whole file below the test data folder, unchanged by line end translation. If it cannot
// be opened, the test is marked as failed but goes on with an empty vector, which decodeBmp
// accepts as an empty bitmap; callers that need bytes have to check for them.
std::vector<std::uint8_t> readData(const std::string& name) {
    std::ifstream in(std::string(MORRAVIX_TEST_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Rows rowsOf(const Bitmap& bitmap) {
    Rows rows;
    for (std::int32_t y = 0; y < bitmap.height(); ++y) rows.emplace_back(bitmap.row(y), bitmap.row(y) + bitmap.width());
    return rows;
}

// Turns the outcome into text, so that a missing error fails the comparison with a readable "no
// error". Exceptions of types other than Error pass through and fail the test in gtest.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.message();
    }
    return "no error";
}

constexpr Pixel kP0 = 0x102030, kP1 = 0xA0B0C0, kP2 = 0x00FF00, kP3 = 0xFF0000, kP4 = 0x0000FF, kP5 = 0x808080,
                kP6 = 0xFFFFFF;
// An index in the file rows is the number of the kP constant expected for it: index 3 decodes to
// kP3.
const std::vector<std::uint32_t> kPalette{kP0, kP1, kP2, kP3, kP4, kP5, kP6};

struct VariantCase {
    const char* name;
    BmpLayout format;
    Rows expected; // top row first
};

// A file whose pixels are palette indices. A negative height marks the rows as stored top-down,
// and fileRows must then be given in that order.
BmpLayout indexed(std::uint32_t headerSize, std::uint16_t bits, std::int32_t width, std::int32_t height, const Values& fileRows) {
    BmpLayout format;
    format.headerSize = headerSize;
    format.width = width;
    format.height = height;
    format.bitCount = bits;
    format.palette = kPalette;
    // One bit can only choose between two entries.
    if (bits == 1) format.palette.resize(2);
    format.pixelData = packRows(fileRows, bits);
    return format;
}

// A file whose pixels hold the colours themselves. Compression 3 means bit fields, with masks for
// red, green and blue in that order. With the masks 0xF, 0xF0 and 0xF000, the value 0xF00F has
// full red, no green and full blue; four bits are widened to eight, so it decodes to 0xFF00FF.
BmpLayout direct(std::uint32_t headerSize, std::uint16_t bits, std::int32_t width, std::int32_t height, const Values& fileRows,
               std::uint32_t compression = 0, std::optional<std::array<std::uint32_t, 3>> masks = std::nullopt) {
    BmpLayout format;
    format.headerSize = headerSize;
    format.width = width;
    format.height = height;
    format.bitCount = bits;
    format.compression = compression;
    format.masks = masks;
    format.pixelData = packRows(fileRows, bits);
    return format;
}

// Takes the compressed bytes as they are, as pairs of count and value, where count 0 starts an
// escape: 0 ends the line, 1 the bitmap, 2 moves on, and 3 or more is a literal padded to an even
// length. So 0, 3, 2, 3, 1, 0 writes the indices 2, 3, 1 and skips a padding byte.
BmpLayout runLength(std::uint16_t bits, std::int32_t width, std::int32_t height, std::vector<std::uint8_t> data) {
    BmpLayout format;
    format.width = width;
    format.height = height;
    format.bitCount = bits;
    // RLE8 is compression 1 and RLE4 is 2.
    format.compression = bits == 8 ? 1 : 2;
    format.palette = kPalette;
    format.pixelData = std::move(data);
    return format;
}

// Some expectations need a second look. In 5-5-5 the top bit is ignored, and 0x4210 holds 16 in
// each channel, which widens to 16 * 8 + 16 / 4 = 132 = 0x84. In the first RLE8 case the move 0,
// 2, 2, 0 skips two pixels of the top row, and these take palette entry 0, not black. In RLE4 a
// run alternates between the two halves of its byte: 5, 0x12 gives 1, 2, 1, 2, 1.
std::vector<VariantCase> variantCases() {
    // Widths that leave row padding; files store the bottom row first unless top-down.
    return {
        {"1 bit, 9 wide across a byte boundary", indexed(40, 1, 9, 2, {{1, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 1, 1, 1, 1, 1, 1, 1, 0}}),
         {{kP0, kP1, kP1, kP1, kP1, kP1, kP1, kP1, kP0}, {kP1, kP0, kP0, kP0, kP0, kP0, kP0, kP0, kP1}}},
        {"4 bits", indexed(40, 4, 3, 2, {{0, 1, 2}, {3, 4, 5}}), {{kP3, kP4, kP5}, {kP0, kP1, kP2}}},
        {"8 bits", indexed(40, 8, 3, 2, {{6, 5, 4}, {0, 1, 2}}), {{kP0, kP1, kP2}, {kP6, kP5, kP4}}},
        {"8 bits under an OS/2 header", indexed(12, 8, 3, 2, {{6, 5, 4}, {0, 1, 2}}), {{kP0, kP1, kP2}, {kP6, kP5, kP4}}},
        {"8 bits under a V5 header", indexed(124, 8, 1, 2, {{6}, {3}}), {{kP3}, {kP6}}},
        {"8 bits top-down", indexed(40, 8, 3, -2, {{6, 5, 4}, {0, 1, 2}}), {{kP6, kP5, kP4}, {kP0, kP1, kP2}}},
        {"16 bits 5-5-5", direct(40, 16, 3, 1, {{0x7C00, 0x03E0 | 0x8000, 0x4210}}), {{0xFF0000, 0x00FF00, 0x848484}}},
        {"16 bits 5-6-5 bit fields", direct(40, 16, 2, 1, {{0xF800, 0x07E0}}, 3, std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F}),
         {{0xFF0000, 0x00FF00}}},
        {"24 bits", direct(40, 24, 3, 2, {{kP0, kP1, kP2}, {kP3, kP4, kP5}}), {{kP3, kP4, kP5}, {kP0, kP1, kP2}}},
        {"24 bits, rows without padding", direct(40, 24, 4, 2, {{kP0, kP1, kP2, kP3}, {kP4, kP5, kP6, kP0}}),
         {{kP4, kP5, kP6, kP0}, {kP0, kP1, kP2, kP3}}},
        {"24 bits top-down", direct(40, 24, 3, -2, {{kP0, kP1, kP2}, {kP3, kP4, kP5}}), {{kP0, kP1, kP2}, {kP3, kP4, kP5}}},
        {"24 bits under an OS/2 header", direct(12, 24, 1, 2, {{kP0}, {kP1}}), {{kP1}, {kP0}}},
        {"32 bits, the top byte ignored", direct(40, 32, 2, 1, {{0xFF102030, 0x00A0B0C0}}), {{kP0, kP1}}},
        {"32 bits, bit fields in a V4 header", direct(108, 32, 2, 1, {{0x00302010, 0x00C0B0A0}}, 3, std::array<std::uint32_t, 3>{0xFF, 0xFF00, 0xFF0000}),
         {{kP0, kP1}}},
        {"32 bits, bit fields in a V5 header", direct(124, 32, 1, 1, {{0x12345678}}, 3, std::array<std::uint32_t, 3>{0xFF000000, 0x00FF0000, 0x0000FF00}),
         {{0x123456}}},
        {"32 bits, bit fields after a short header", direct(40, 32, 1, 1, {{0x0000F00F}}, 3, std::array<std::uint32_t, 3>{0xF, 0xF0, 0xF000}),
         {{0xFF00FF}}},
        {"RLE8: runs, literal, move, line and bitmap ends",
         runLength(8, 4, 3, {4, 1, 0, 0, 0, 3, 2, 3, 1, 0, 1, 2, 0, 0, 0, 2, 2, 0, 2, 3, 0, 1}),
         {{kP0, kP0, kP3, kP3}, {kP2, kP3, kP1, kP2}, {kP1, kP1, kP1, kP1}}},
        {"RLE8: a run past the row's end is cut there", runLength(8, 2, 2, {255, 3, 0, 0, 1, 4, 0, 1}),
         {{kP4, kP0}, {kP3, kP3}}},
        {"RLE8 without an end-of-bitmap mark", runLength(8, 2, 1, {2, 5}), {{kP5, kP5}}},
        {"RLE4: runs of two colours and a literal", runLength(4, 5, 2, {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 2, 0x66, 0, 1}),
         {{kP3, kP4, kP5, kP6, kP6}, {kP1, kP2, kP1, kP2, kP1}}},
    };
}

TEST(BmpDecoderTest, DecodesEveryVariant) {
    for (const VariantCase& c : variantCases()) {
        SCOPED_TRACE(c.name);
        const Bitmap bitmap = decodeBmp(writeBmp(c.format));
        EXPECT_EQ(rowsOf(bitmap), c.expected);
    }
}

// Rows are decoded in groups of four pixels and a rest: every width up to two groups and
// a rest, with bytes that differ everywhere so that a byte taken from the wrong place shows.
TEST(BmpDecoderTest, TwentyFourBitRowsOfEveryWidthUpToNine) {
    for (std::int32_t width = 1; width <= 9; ++width) {
        SCOPED_TRACE("width " + std::to_string(width));
        Values fileRows(3, std::vector<std::uint32_t>(static_cast<std::size_t>(width)));
        for (std::size_t y = 0; y < fileRows.size(); ++y) {
            for (std::size_t x = 0; x < fileRows[y].size(); ++x) {
                // The factor steps by 16 a row, more than the widest row of 9, so no two pixels
                // share one. It ends at 2 * 16 + 9 = 41, and 3 * 41 is below 256, so no byte
                // carries into the next.
                fileRows[y][x] = static_cast<std::uint32_t>(0x010203 * (y * 16 + x + 1)) ^ 0x00A05000;
            }
        }
        const Rows expected{fileRows[2], fileRows[1], fileRows[0]}; // stored bottom-up
        EXPECT_EQ(rowsOf(decodeBmp(writeBmp(direct(40, 24, width, 3, fileRows)))), expected);
    }
}

// One bitmap takes file after file, as the frame loader uses it: each decode gives exactly
// the file's picture, with nothing left of the bitmap before, whether it grows or shrinks.
// The 24-bit widths reach past the groups of eight pixels decoded at once.
TEST(BmpDecoderTest, DecodingIntoAUsedBitmapGivesTheFilesPicture) {
    struct IntoCase {
        std::string name;
        std::vector<std::uint8_t> bytes;
        Rows expected;
    };
    // The order matters, since each case is decoded over what the one before left behind: the
    // widths grow from 10 to 27, and then the sizes drop.
    std::vector<IntoCase> cases;
    for (std::int32_t width = 10; width <= 27; ++width) {
        Values fileRows(3, std::vector<std::uint32_t>(static_cast<std::size_t>(width)));
        for (std::size_t y = 0; y < fileRows.size(); ++y) {
            for (std::size_t x = 0; x < fileRows[y].size(); ++x) {
                // Steps by 32 here because rows are up to 27 wide. The largest product, 0x010203 *
                // 91, still fits into 24 bits.
                fileRows[y][x] = static_cast<std::uint32_t>(0x010203 * (y * 32 + x + 1)) ^ 0x00A05000;
            }
        }
        cases.push_back({"24 bits, width " + std::to_string(width), writeBmp(direct(40, 24, width, 3, fileRows)),
                         {fileRows[2], fileRows[1], fileRows[0]}});
    }
    cases.push_back({"8 bits", writeBmp(indexed(40, 8, 3, 2, {{6, 5, 4}, {0, 1, 2}})), {{kP0, kP1, kP2}, {kP6, kP5, kP4}}});
    // Writes index 3, moves one to the right and writes index 4. The skipped pixel must be kP0; a
    // decoder that left it alone would show the previous picture there.
    cases.push_back({"RLE8 skipping a pixel", writeBmp(runLength(8, 3, 1, {1, 3, 0, 2, 1, 0, 1, 4, 0, 1})), {{kP3, kP0, kP4}}});
    cases.push_back({"24 bits top-down", writeBmp(direct(40, 24, 2, -2, {{kP0, kP1}, {kP2, kP3}})), {{kP0, kP1}, {kP2, kP3}}});
    // Without a width there are still three rows, each empty; empty input gives no rows at all.
    cases.push_back({"no width", writeBmp(direct(40, 24, 0, 3, {})), Rows(3)});
    cases.push_back({"empty input", {}, {}});

    // Larger than the pictures that follow and in a colour none of them expects, so leftovers show
    // in the very first case.
    Bitmap into(40, 40, 0xABCDEF);
    for (const IntoCase& c : cases) {
        SCOPED_TRACE(c.name);
        decodeBmp(c.bytes, into);
        EXPECT_EQ(rowsOf(into), c.expected);
        // The bitmap must also equal one decoded afresh, so its history leaves no trace in the
        // comparison.
        EXPECT_EQ(into, decodeBmp(c.bytes));
    }
    // A PNG replaces the bitmap as a whole.
    Bitmap picture(3, 2, kP4);
    // One odd pixel off the centre, so that a flipped or shifted picture would not pass.
    picture.setPixel(1, 1, kP3);
    decodeImage(encodePng(picture), into);
    EXPECT_EQ(into, picture);
}

TEST(BmpDecoderTest, PaletteIndexPastTheEndIsBlack) {
    // Two entries declared, and a palette cut short by the pixel data's offset.
    BmpLayout declared = indexed(40, 8, 3, 1, {{1, 2, 255}});
    // The layout still carries all seven colours, so index 2 has to be turned down by the declared
    // count and not by where the bytes end.
    declared.coloursUsed = 2;
    BmpLayout cut = indexed(40, 4, 3, 1, {{0, 1, 2}});
    // Four bits can name sixteen entries but only two are there. Index 2 has to give black and not
    // whatever bytes follow the palette.
    cut.palette.resize(2);
    EXPECT_EQ(rowsOf(decodeBmp(writeBmp(declared))), (Rows{{kP1, kBlack, kBlack}}));
    EXPECT_EQ(rowsOf(decodeBmp(writeBmp(cut))), (Rows{{kP0, kP1, kBlack}}));
}

TEST(BmpDecoderTest, EmptyInputIsAnEmptyBitmap) {
    const Bitmap bitmap = decodeBmp({});
    EXPECT_EQ(bitmap.width(), 0);
    EXPECT_EQ(bitmap.height(), 0);
}

TEST(BmpDecoderTest, SidesOfZeroAndLongThinBitmapsAreValid) {
    const Bitmap noWidth = decodeBmp(writeBmp(direct(40, 24, 0, 3, {})));
    EXPECT_EQ(noWidth.width(), 0);
    EXPECT_EQ(noWidth.height(), 3);
    // A 24-bit row of one pixel is padded from 3 bytes to 4. Reading the last row shows that the
    // offset stays right over 40000 of them.
    Values rows(40000, std::vector<std::uint32_t>{kP2});
    const Bitmap thin = decodeBmp(writeBmp(direct(40, 24, 1, 40000, rows)));
    EXPECT_EQ(thin.width(), 1);
    EXPECT_EQ(thin.height(), 40000);
    EXPECT_EQ(thin.pixel(0, 39999), kP2);
}

struct ErrorCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string_view message;
};

// Overwrites four bytes, lowest first as BMP stores them, in a copy of the file. offset + 4 must
// not pass the end. For the 16-bit depth at offset 28 it also clears the low half of the
// compression at 30, which is zero in the file used here.
std::vector<std::uint8_t> withHeaderField(std::vector<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

std::vector<ErrorCase> errorCases() {
    // Valid as it stands, so a case made from it fails only because of its one change. The offsets
    // below are the pixel data at 10, header size at 14, width at 18, height at 22, depth at 28
    // and compression at 30.
    const std::vector<std::uint8_t> good = writeBmp(direct(40, 24, 2, 2, {{kP0, kP1}, {kP2, kP3}}));
    std::vector<std::uint8_t> truncated = good;
    // Two pixels take 6 bytes of a row padded to 8, so the byte lost is only padding, yet the file
    // counts as cut short.
    truncated.resize(good.size() - 1);
    std::vector<std::uint8_t> notBm = good;
    notBm[1] = 'A';
    // The limit of 2^26 pixels is tested from both sides: 8193 x 8192 is over it and invalid,
    // while 8192 x 8192 is exactly 2^26, passes the header check and fails for want of data. The
    // RLE picture of 8000 x 8000 is also within the limit, so it is the few bytes behind it that
    // give the read error.
    return {
        {"one byte", {'B'}, kJapaneseTexts.streamReadError},
        {"thirteen bytes", std::vector<std::uint8_t>(good.begin(), good.begin() + 13), kJapaneseTexts.streamReadError},
        {"file header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 14), kJapaneseTexts.streamReadError},
        {"info header cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 30), kJapaneseTexts.streamReadError},
        {"pixel data one byte short", truncated, kJapaneseTexts.streamReadError},
        {"no BM", notBm, kJapaneseTexts.invalidBitmap},
        {"fourteen bytes of something else", std::vector<std::uint8_t>(14, 'x'), kJapaneseTexts.invalidBitmap},
        {"header of 64 bytes", withHeaderField(good, 14, 64), kJapaneseTexts.invalidBitmap},
        {"header of 56 bytes", withHeaderField(good, 14, 56), kJapaneseTexts.invalidBitmap},
        {"negative width", withHeaderField(good, 18, 0xFFFFFFFE), kJapaneseTexts.invalidBitmap},
        {"height of -2^31", withHeaderField(good, 22, 0x80000000), kJapaneseTexts.invalidBitmap},
        {"more than 2^26 pixels", withHeaderField(withHeaderField(good, 18, 8193), 22, 8192), kJapaneseTexts.invalidBitmap},
        {"sides whose product overflows", withHeaderField(withHeaderField(good, 18, 0x7FFFFFFF), 22, 0x7FFFFFFF), kJapaneseTexts.invalidBitmap},
        {"huge but allowed size, no data", withHeaderField(withHeaderField(good, 18, 8192), 22, 8192), kJapaneseTexts.streamReadError},
        {"7 bits per pixel", withHeaderField(good, 28, 7), kJapaneseTexts.invalidBitmap},
        {"JPEG compression", withHeaderField(good, 30, 4), kJapaneseTexts.invalidBitmap},
        {"RLE8 on 24 bits", withHeaderField(good, 30, 1), kJapaneseTexts.invalidBitmap},
        {"bit fields on 24 bits", withHeaderField(good, 30, 3), kJapaneseTexts.invalidBitmap},
        {"pixel data inside the header", withHeaderField(good, 10, 20), kJapaneseTexts.invalidBitmap},
        {"pixel data past the end", withHeaderField(good, 10, 0x7FFFFFF0), kJapaneseTexts.streamReadError},
        {"mask with a hole", writeBmp(direct(40, 32, 1, 1, {{0}}, 3, std::array<std::uint32_t, 3>{0xF0F, 0xF0, 0xF000})),
         kJapaneseTexts.invalidBitmap},
        {"RLE literal cut short", writeBmp(runLength(8, 4, 1, {0, 4, 1, 2})), kJapaneseTexts.streamReadError},
        {"RLE move cut short", writeBmp(runLength(8, 4, 1, {0, 2, 1})), kJapaneseTexts.streamReadError},
        {"RLE claiming a huge picture from a few bytes", writeBmp(runLength(8, 8000, 8000, {0, 1})), kJapaneseTexts.streamReadError},
        {"RLE8 on 4 bits", [] {
             BmpLayout format = runLength(4, 2, 1, {2, 1, 0, 1});
             // runLength pairs 4 bits with compression 2, so the mismatch has to be set
             // afterwards.
             format.compression = 1;
             return writeBmp(format);
         }(),
         kJapaneseTexts.invalidBitmap},
    };
}

TEST(BmpDecoderTest, BadInputGivesTheRightError) {
    for (const ErrorCase& c : errorCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { decodeBmp(c.bytes); }), c.message);
    }
}

// The pictures the tool files were made from (data/README).
const Rows kToolPicture{
    {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000},
    {0x123456, 0x808080, 0xFFFF00, 0x00FFFF, 0xFF00FF},
    {0x000000, 0x000000, 0xFF0000, 0xFF0000, 0xFF0000},
};

TEST(BmpDecoderTest, FilesWrittenByAnImageTool) {
    // The same picture in several formats. It has ten different colours, which fit into a palette
    // of sixteen, so even the 4-bit file must match exactly.
    for (const char* name : {"tool-24bit.bmp", "tool-4bit-palette.bmp", "tool-rle8.bmp", "tool-os2-24bit.bmp", "tool-32bit-v5.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rowsOf(decodeBmp(readData(name))), kToolPicture);
    }
}

TEST(BmpDecoderTest, ToolFileOf16BitsIsCloseToItsPicture) {
    const Rows decoded = rowsOf(decodeBmp(readData("tool-16bit-555.bmp")));
    // The sizes are asserted, as the loops index both pictures and must not run past the smaller
    // one.
    ASSERT_EQ(decoded.size(), kToolPicture.size());
    for (std::size_t y = 0; y < decoded.size(); ++y) {
        ASSERT_EQ(decoded[y].size(), kToolPicture[y].size());
        for (std::size_t x = 0; x < decoded[y].size(); ++x) {
            for (const int shift : {0, 8, 16}) {
                const int got = static_cast<int>((decoded[y][x] >> shift) & 0xFF);
                const int want = static_cast<int>((kToolPicture[y][x] >> shift) & 0xFF);
                // Five bits a channel give 32 levels about 8 apart, so a value rounded down by the
                // tool can be off by nearly that much.
                EXPECT_NEAR(got, want, 8) << x << "," << y << " channel at bit " << shift;
            }
        }
    }
}

TEST(BmpDecoderTest, ToolFileOf1Bit) {
    const Pixel k = kBlack, w = kWhite;
    // Ten pixels a row need a second byte for the last two. The second row is the first with the
    // colours swapped.
    EXPECT_EQ(rowsOf(decodeBmp(readData("tool-1bit.bmp"))),
              (Rows{{k, w, k, k, w, w, w, w, k, w}, {w, k, w, w, k, k, k, k, w, k}}));
}

struct MalformedFile {
    const char* name;
    std::string_view message; // empty: decodes
};

// The corpus of broken files: each gives its error, or decodes when it can be read.
TEST(BmpDecoderTest, MalformedCorpus) {
    // PNG files report invalidBitmap even when cut short, unlike truncated BMP files. The RLE
    // files whose runs or moves go too far are not errors: what lies outside is dropped.
    const std::vector<MalformedFile> files = {
        {"truncated-file-header.bmp", kJapaneseTexts.streamReadError},
        {"truncated-info-header.bmp", kJapaneseTexts.streamReadError},
        {"truncated-pixels.bmp", kJapaneseTexts.streamReadError},
        {"truncated-palette.bmp", kJapaneseTexts.streamReadError},
        {"huge-dimensions.bmp", kJapaneseTexts.invalidBitmap},
        {"overflowing-size.bmp", kJapaneseTexts.invalidBitmap},
        {"overflowing-stride.bmp", kJapaneseTexts.invalidBitmap},
        {"bad-header-size.bmp", kJapaneseTexts.invalidBitmap},
        {"bad-bit-count.bmp", kJapaneseTexts.invalidBitmap},
        {"rle-literal-past-end.bmp", kJapaneseTexts.streamReadError},
        {"rle-huge-claim.bmp", kJapaneseTexts.streamReadError},
        {"rle-runs-past-rows.bmp", {}},
        {"rle-move-past-bitmap.bmp", {}},
        {"palette-index-past-end.bmp", {}},
        {"huge-dimensions.png", kJapaneseTexts.invalidBitmap},
        {"truncated.png", kJapaneseTexts.invalidBitmap},
        {"bad-bit-depth.png", kJapaneseTexts.invalidBitmap},
    };
    for (const MalformedFile& file : files) {
        SCOPED_TRACE(file.name);
        const std::vector<std::uint8_t> bytes = readData(std::string("malformed/") + file.name);
        // Stops at a file that was not found, since its empty contents say nothing about the
        // broken input meant here.
        ASSERT_FALSE(bytes.empty());
        if (file.message.empty()) {
            const Bitmap bitmap = decodeImage(bytes);
            // Only asks that some picture came out; its pixels are not checked.
            EXPECT_FALSE(bitmap.empty());
        } else {
            EXPECT_EQ(errorOf([&] { decodeImage(bytes); }), file.message);
        }
    }
}

} // namespace
} // namespace morravix
