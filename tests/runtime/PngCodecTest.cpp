/*
 * Checks PNG encoding and decoding, and the choice between PNG and bitmap data in decodeImage.
 * Stored files tie the decoder to known colours, while the other tests encode a Bitmap and either
 * read it back or alter its bytes. Rejected data is judged by the message that errorOf returns,
 * and altered headers get a new checksum so that the altered value itself is what the decoder must
 * refuse.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/Errors.h"
#include "runtime/ImageFile.h"
#include "runtime/Texts.h"

namespace morravix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened records a failure but does not stop the test; the caller then gets
// empty bytes. The build must define MORRAVIX_TEST_DATA as a string literal.
Bytes readData(const std::string& name) {
    std::ifstream in(std::string(MORRAVIX_TEST_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Success becomes a text too, so a missing error shows up as an ordinary mismatch. Exceptions
// other than Error pass through to GoogleTest.
std::string errorOf(const Bytes& bytes) {
    try {
        decodeImage(bytes);
    } catch (const Error& error) {
        return error.message();
    }
    return "no error";
}

// The pictures the tool files were made from (data/README).
const std::vector<std::vector<Pixel>> kToolPicture{
    {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000},
    {0x123456, 0x808080, 0xFFFF00, 0x00FFFF, 0xFF00FF},
    {0x000000, 0x000000, 0xFF0000, 0xFF0000, 0xFF0000},
};

// The size is asserted first because the loops index both the bitmap and the 5 by 3 table. For a
// clear pixel only the mark is checked, not the colour beneath it.
void expectToolPicture(const Bitmap& bitmap, bool firstPixelClear) {
    ASSERT_EQ(bitmap.width(), 5);
    ASSERT_EQ(bitmap.height(), 3);
    for (std::int32_t y = 0; y < 3; ++y) {
        for (std::int32_t x = 0; x < 5; ++x) {
            const bool clear = firstPixelClear && x == 0 && y == 0;
            const Pixel pixel = bitmap.pixel(x, y);
            EXPECT_EQ((pixel & kTransparentMark) == kTransparentMark, clear) << x << "," << y;
            if (!clear) {
                EXPECT_EQ(pixel, kToolPicture[y][x]) << x << "," << y;
            }
        }
    }
}

TEST(PngCodecTest, ToolFiles) {
    expectToolPicture(decodePng(readData("tool-24bit.png")), false);
    expectToolPicture(decodePng(readData("tool-frame-alpha.png")), true);
}

TEST(PngCodecTest, EncodeThenDecodeKeepsColoursAndTransparency) {
    // The sides differ and the two special pixels lie in opposite corners, so swapped axes or a
    // flipped row order would show.
    Bitmap bitmap(3, 2, 0x123456);
    bitmap.setPixel(0, 0, 0xFF00FF | kTransparentMark);
    bitmap.setPixel(2, 1, 0xFEDCBA);
    const Bytes encoded = encodePng(bitmap);
    EXPECT_TRUE(looksLikePng(encoded));
    EXPECT_EQ(decodePng(encoded), bitmap);
}

TEST(PngCodecTest, RecognisesTheSignature) {
    const Bytes png = encodePng(Bitmap(1, 1));
    struct Case {
        const char* name;
        Bytes bytes;
        bool png;
    };
    // Eight bytes are enough to be recognised and seven are not. The bitmap case has ten bytes, so
    // its content and not its length decides.
    const std::vector<Case> cases = {
        {"a PNG", png, true},
        {"its signature alone", Bytes(png.begin(), png.begin() + 8), true},
        {"seven bytes of it", Bytes(png.begin(), png.begin() + 7), false},
        {"a bitmap file", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"nothing", Bytes{}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(looksLikePng(c.bytes), c.png) << c.name;
}

TEST(PngCodecTest, DecodeImageChoosesByTheSignature) {
    const Bitmap picture(2, 1, 0x00AA00);
    EXPECT_EQ(decodeImage(encodePng(picture)), picture);
    EXPECT_EQ(decodeImage(readData("tool-24bit.bmp")), decodePng(readData("tool-24bit.png")));
    // Empty input gives an empty bitmap, not an error.
    EXPECT_TRUE(decodeImage({}).empty());
    // The start of a PNG signature is no PNG: the bitmap rules speak.
    EXPECT_EQ(errorOf(Bytes{0x89, 'P', 'N', 'G', 0x0D}), kJapaneseTexts.streamReadError);
}

// Bitwise CRC-32 as PNG uses it, computed here without the codec's help. The term 0 - (crc & 1) is
// all ones when the low bit is set and zero otherwise, so the polynomial is applied only when a
// one is shifted out.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// PNG stores its numbers with the high byte first: the shifts run 24, 16, 8, 0. The caller must
// leave four bytes from that index on.
void putBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A small valid PNG whose header claims another size, with a correct checksum.
Bytes withClaimedSize(std::uint32_t width, std::uint32_t height) {
    Bytes bytes = encodePng(Bitmap(4, 4, 0x336699));
    // Signature (8), then the IHDR chunk: length (4), type (4), width, height ...
    putBigEndian(bytes, 16, width);
    putBigEndian(bytes, 20, height);
    // The checksum covers the type and the 13 data bytes, 17 in all from offset 12, and so stands
    // at 12 + 17 = 29. With a stale one the file could be refused for the checksum, not the size.
    putBigEndian(bytes, 29, crc32(bytes.data() + 12, 17));
    return bytes;
}

TEST(PngCodecTest, SizeLimitsAreCheckedBeforeDecoding) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
    };
    // 8193 * 8192 is 67117056, just 8192 above 2^26. 4000 * 4000 stays below that limit, so there
    // only the small amount of data can give the claim away.
    const std::vector<Case> cases = {
        {"more than 2^26 pixels", 8193, 8192},
        {"far more than a few bytes can hold", 4000, 4000},
        {"sides past what the format allows", 0x80000000, 1},
        {"no width", 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(withClaimedSize(c.width, c.height)), kJapaneseTexts.invalidBitmap);
    }
    EXPECT_EQ(decodePng(withClaimedSize(4, 4)), Bitmap(4, 4, 0x336699)) << "the patching itself is sound";
}

TEST(PngCodecTest, BrokenDataIsAnInvalidBitmap) {
    Bytes cut = encodePng(Bitmap(8, 8, 0x102030));
    // The closing IEND chunk takes 12 bytes, so the cut also removes 8 bytes before it.
    cut.resize(cut.size() - 20);
    EXPECT_EQ(errorOf(cut), kJapaneseTexts.invalidBitmap);
    Bytes signatureOnly = encodePng(Bitmap(1, 1));
    // The signature still marks it as PNG, so the PNG message is expected, not the bitmap
    // reader's.
    signatureOnly.resize(8);
    EXPECT_EQ(errorOf(signatureOnly), kJapaneseTexts.invalidBitmap);
}

// A chunk that claims to run past the end of the file must not size any buffer.
TEST(PngCodecTest, ChunkLongerThanTheFileIsAnInvalidBitmap) {
    const Bytes good = encodePng(Bitmap(2, 2, 0x445566));
    constexpr std::size_t kDataChunk = 8 + 25; // after the signature and IHDR
    // Confirms that IDAT directly follows IHDR; otherwise the lengths below would be written into
    // some other place.
    ASSERT_EQ(std::string(good.begin() + kDataChunk + 4, good.begin() + kDataChunk + 8), "IDAT");
    // One length fits a signed 32-bit number, one is the unsigned maximum, where adding to it can
    // wrap, and the file's own size is too long only because the chunk starts at offset 33.
    for (const std::uint32_t length : {0x7FFFFF00u, 0xFFFFFFFFu, static_cast<std::uint32_t>(good.size())}) {
        SCOPED_TRACE(length);
        Bytes bad = good;
        putBigEndian(bad, kDataChunk, length);
        EXPECT_EQ(errorOf(bad), kJapaneseTexts.invalidBitmap);
    }
    EXPECT_EQ(decodePng(good), Bitmap(2, 2, 0x445566));
}

TEST(PngCodecTest, EmptyDataChunksAreHarmless) {
    const Bitmap picture(2, 2, 0x445566);
    Bytes png = encodePng(picture);
    constexpr std::size_t kDataChunk = 8 + 25;
    Bytes empty{0, 0, 0, 0, 'I', 'D', 'A', 'T', 0, 0, 0, 0};
    // With no data the checksum covers just the four type bytes. The chunk goes right before the
    // real IDAT, since PNG requires data chunks to be consecutive.
    putBigEndian(empty, 8, crc32(empty.data() + 4, 4));
    png.insert(png.begin() + kDataChunk, empty.begin(), empty.end());
    EXPECT_EQ(decodePng(png), picture);
}

} // namespace
} // namespace morravix
