// Windows bitmap files from bytes: every size is checked, with 64-bit arithmetic, against
// the limits and against the bytes at hand before anything is allocated or read.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "runtime/Errors.h"
#include "runtime/ImageFile.h"
#include "runtime/Texts.h"

namespace morravix {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kV4HeaderSize = 108;
constexpr std::uint32_t kV5HeaderSize = 124;

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// Run-length data cannot stand for more pixels than this per byte: a real run gives at
// most 127.5, so only a file that claims a huge picture from a few bytes is refused.
constexpr std::uint64_t kMaxRlePixelsPerByte = 1024;

[[noreturn]] void invalidBitmap() {
    throw Error(&Texts::invalidBitmap);
}

[[noreturn]] void streamReadError() {
    throw Error(&Texts::streamReadError);
}

class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t size() const { return bytes_.size(); }
    bool has(std::uint64_t offset, std::uint64_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    std::uint8_t u8(std::size_t offset) const { return bytes_[offset]; }
    // Checked with has() first.
    const std::uint8_t* at(std::size_t offset) const { return bytes_.data() + offset; }
    std::uint16_t u16(std::size_t offset) const {
        return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
    }
    std::uint32_t u32(std::size_t offset) const {
        return static_cast<std::uint32_t>(u16(offset)) | (static_cast<std::uint32_t>(u16(offset + 2)) << 16);
    }
    std::int32_t i32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }

private:
    std::span<const std::uint8_t> bytes_;
};

struct ChannelMask {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    static ChannelMask from(std::uint32_t mask) {
        ChannelMask channel{mask, 0, 0};
        if (mask == 0) return channel;
        channel.shift = std::countr_zero(mask);
        channel.bits = std::popcount(mask);
        // A mask with a hole in it describes no channel.
        if ((mask >> channel.shift) != (std::uint32_t{0xFFFFFFFF} >> (32 - channel.bits))) invalidBitmap();
        return channel;
    }

    std::uint32_t eightBits(std::uint32_t value) const {
        if (bits == 0) return 0;
        const std::uint32_t raw = (value & mask) >> shift;
        if (bits >= 8) return raw >> (bits - 8);
        const std::uint32_t top = (std::uint32_t{1} << bits) - 1;
        return (raw * 255 + top / 2) / top;
    }
};

struct Header {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool topDown = false;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = kRgb;
    std::size_t paletteOffset = 0;
    std::size_t paletteEntrySize = 4;
    std::uint32_t paletteEntries = 0;
    std::array<ChannelMask, 3> masks{}; // red, green, blue
    std::size_t dataOffset = 0;
};

bool validCombination(std::uint16_t bitCount, std::uint32_t compression) {
    switch (compression) {
    case kRgb: return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
    case kRle8: return bitCount == 8;
    case kRle4: return bitCount == 4;
    case kBitFields: return bitCount == 16 || bitCount == 32;
    default: return false;
    }
}

std::array<ChannelMask, 3> defaultMasks(std::uint16_t bitCount) {
    if (bitCount == 16) return {ChannelMask::from(0x7C00), ChannelMask::from(0x03E0), ChannelMask::from(0x001F)};
    return {ChannelMask::from(0xFF0000), ChannelMask::from(0x00FF00), ChannelMask::from(0x0000FF)};
}

Header readHeader(const Bytes& bytes) {
    if (bytes.u8(0) != 'B' || bytes.u8(1) != 'M') invalidBitmap();
    if (!bytes.has(kFileHeaderSize, 4)) streamReadError();
    const std::uint32_t headerSize = bytes.u32(kFileHeaderSize);
    if (headerSize != kCoreHeaderSize && headerSize != kInfoHeaderSize && headerSize != kV4HeaderSize &&
        headerSize != kV5HeaderSize) {
        invalidBitmap();
    }
    if (!bytes.has(kFileHeaderSize, headerSize)) streamReadError();

    Header header;
    const std::size_t info = kFileHeaderSize;
    std::uint32_t coloursUsed = 0;
    if (headerSize == kCoreHeaderSize) {
        header.width = bytes.u16(info + 4);
        header.height = bytes.u16(info + 6);
        header.bitCount = bytes.u16(info + 10);
        header.paletteEntrySize = 3;
    } else {
        header.width = bytes.i32(info + 4);
        const std::int32_t height = bytes.i32(info + 8);
        if (height == std::numeric_limits<std::int32_t>::min()) invalidBitmap();
        header.topDown = height < 0;
        header.height = header.topDown ? -height : height;
        header.bitCount = bytes.u16(info + 14);
        header.compression = bytes.u32(info + 16);
        coloursUsed = bytes.u32(info + 32);
    }
    if (header.width < 0 || !validCombination(header.bitCount, header.compression)) invalidBitmap();
    if (std::int64_t{header.width} * header.height > Bitmap::kMaxPixels) invalidBitmap();

    std::size_t afterHeader = info + headerSize;
    header.masks = defaultMasks(header.bitCount);
    if (header.compression == kBitFields) {
        const std::size_t masksAt = info + kInfoHeaderSize;
        if (headerSize == kInfoHeaderSize) {
            // The three masks follow the short header.
            if (!bytes.has(afterHeader, 12)) streamReadError();
            afterHeader += 12;
        }
        for (std::size_t channel = 0; channel < 3; ++channel) {
            header.masks[channel] = ChannelMask::from(bytes.u32(masksAt + 4 * channel));
        }
    }

    header.dataOffset = bytes.u32(10);
    if (header.dataOffset < afterHeader) invalidBitmap();
    if (header.bitCount <= 8) {
        const std::uint32_t full = std::uint32_t{1} << header.bitCount;
        const std::uint32_t declared = (coloursUsed == 0 || coloursUsed > full) ? full : coloursUsed;
        // A palette never reaches into the pixel data; what is missing reads as black.
        const std::size_t room = (header.dataOffset - afterHeader) / header.paletteEntrySize;
        header.paletteEntries = static_cast<std::uint32_t>(std::min<std::size_t>(declared, room));
        header.paletteOffset = afterHeader;
    }
    return header;
}

// 256 entries whatever the file holds, so that every index reads a colour.
std::array<Pixel, 256> readPalette(const Bytes& bytes, const Header& header) {
    std::array<Pixel, 256> palette{};
    palette.fill(kBlack);
    for (std::uint32_t i = 0; i < header.paletteEntries; ++i) {
        const std::size_t at = header.paletteOffset + std::size_t{i} * header.paletteEntrySize;
        if (!bytes.has(at, 3)) streamReadError();
        palette[i] = (Pixel{bytes.u8(at + 2)} << 16) | (Pixel{bytes.u8(at + 1)} << 8) | bytes.u8(at);
    }
    return palette;
}

std::int32_t targetRow(const Header& header, std::int64_t fileRow) {
    return static_cast<std::int32_t>(header.topDown ? fileRow : header.height - 1 - fileRow);
}

// One pass over the rows; `decodeRow(line, out, width)` turns a stored row into pixels. A
// template, so that the format is chosen once per bitmap and not once per pixel.
template <typename DecodeRow>
void decodeRows(const Bytes& bytes, const Header& header, std::size_t stride, Bitmap& bitmap, DecodeRow decodeRow) {
    const auto width = static_cast<std::size_t>(header.width);
    const std::uint8_t* data = bytes.at(header.dataOffset);
    for (std::int32_t fileRow = 0; fileRow < header.height; ++fileRow) {
        decodeRow(data + stride * static_cast<std::size_t>(fileRow), bitmap.row(targetRow(header, fileRow)), width);
    }
}

// A row decoder from `pixelAt(line, x)`, which reads pixel x of a stored row.
template <typename PixelAt>
auto eachPixel(PixelAt pixelAt) {
    return [pixelAt](const std::uint8_t* line, Pixel* out, std::size_t width) {
        for (std::size_t x = 0; x < width; ++x) out[x] = pixelAt(line, x);
    };
}

// B, G, R per pixel, from pixel x on: four pixels from three little-endian words at a
// time, which never reads past the row's own pixels.
void decodeRow24From(std::size_t x, const std::uint8_t* line, Pixel* out, std::size_t width) {
    static_assert(std::endian::native == std::endian::little);
    line += 3 * x;
    for (; width - x >= 4; x += 4, line += 12) {
        std::uint32_t words[3];
        std::memcpy(words, line, sizeof words);
        out[x] = words[0] & 0xFFFFFF;
        out[x + 1] = (words[0] >> 24) | ((words[1] & 0xFFFF) << 8);
        out[x + 2] = (words[1] >> 16) | ((words[2] & 0xFF) << 16);
        out[x + 3] = words[2] >> 8;
    }
    for (; x < width; ++x, line += 3) out[x] = (Pixel{line[2]} << 16) | (Pixel{line[1]} << 8) | line[0];
}

#if defined(__x86_64__) || defined(__i386__)
// One byte shuffle spreads four pixels at a time, where the processor has it.
__attribute__((target("ssse3"))) void decodeRow24Shuffled(const std::uint8_t* line, Pixel* out, std::size_t width) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    std::size_t x = 0;
    // Each load takes 16 bytes for 12: the last four bytes must still be pixels of the row.
    for (; width - x >= 6; x += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_shuffle_epi8(bytes, spread));
    }
    decodeRow24From(x, line, out, width);
}

// Eight pixels at a time where the processor has AVX2: the 24 bytes are spread over both
// halves of the register, then shuffled as above in each half.
__attribute__((target("avx2"))) void decodeRow24Wide(const std::uint8_t* line, Pixel* out, std::size_t width) {
    const __m256i halves = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,
                                            0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    std::size_t x = 0;
    // Each load takes 32 bytes for 24: the last eight bytes must still be pixels of the row.
    for (; width - x >= 11; x += 8) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + 3 * x));
        const __m256i pixels = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(bytes, halves), spread);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), pixels);
    }
    // The rest is plain code: without this, the wide registers' state slows it down.
    _mm256_zeroupper();
    decodeRow24From(x, line, out, width);
}
#endif

void decodeRow24(const std::uint8_t* line, Pixel* out, std::size_t width) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        decodeRow24Wide(line, out, width);
        return;
    }
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles) {
        decodeRow24Shuffled(line, out, width);
        return;
    }
#endif
    decodeRow24From(0, line, out, width);
}

void decodeUncompressed(const Bytes& bytes, const Header& header, Bitmap& bitmap) {
    const std::uint64_t stride = (std::uint64_t{static_cast<std::uint32_t>(header.width)} * header.bitCount + 31) / 32 * 4;
    if (!bytes.has(header.dataOffset, stride * static_cast<std::uint64_t>(header.height))) streamReadError();
    const std::array<Pixel, 256> palette = readPalette(bytes, header);
    const auto rowBytes = static_cast<std::size_t>(stride);
    const auto& masks = header.masks;
    const auto fromMasks = [&masks](std::uint32_t value) {
        return (masks[0].eightBits(value) << 16) | (masks[1].eightBits(value) << 8) | masks[2].eightBits(value);
    };

    bitmap.resizeForOverwrite(header.width, header.height);
    switch (header.bitCount) {
    case 1:
        decodeRows(bytes, header, rowBytes, bitmap, eachPixel([&](const std::uint8_t* line, std::size_t x) {
            return palette[(line[x / 8] >> (7 - x % 8)) & 1];
        }));
        break;
    case 4:
        decodeRows(bytes, header, rowBytes, bitmap, eachPixel([&](const std::uint8_t* line, std::size_t x) {
            return palette[(line[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F];
        }));
        break;
    case 8:
        decodeRows(bytes, header, rowBytes, bitmap,
                   eachPixel([&](const std::uint8_t* line, std::size_t x) { return palette[line[x]]; }));
        break;
    case 16:
        decodeRows(bytes, header, rowBytes, bitmap, eachPixel([&](const std::uint8_t* line, std::size_t x) {
            return fromMasks(static_cast<std::uint32_t>(line[2 * x] | (line[2 * x + 1] << 8)));
        }));
        break;
    case 24:
        decodeRows(bytes, header, rowBytes, bitmap, decodeRow24);
        break;
    default:
        decodeRows(bytes, header, rowBytes, bitmap, eachPixel([&](const std::uint8_t* line, std::size_t x) {
            const std::uint8_t* at = line + 4 * x;
            return fromMasks(static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
                             (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24));
        }));
        break;
    }
}

// Run-length data is unpacked into palette indices first; pixels the data skips keep
// index 0, and runs that pass the edge of a row are cut there.
void decodeRunLength(const Bytes& bytes, const Header& header, Bitmap& bitmap) {
    if (header.dataOffset > bytes.size()) streamReadError();
    const std::uint64_t dataSize = bytes.size() - header.dataOffset;
    const auto pixelCount = static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
    if (pixelCount > dataSize * kMaxRlePixelsPerByte) streamReadError();
    const std::array<Pixel, 256> palette = readPalette(bytes, header);

    const bool fourBits = header.compression == kRle4;
    const auto width = static_cast<std::size_t>(header.width);
    const auto height = static_cast<std::size_t>(header.height);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(pixelCount), 0);
    std::size_t x = 0;
    std::size_t y = 0; // in file order
    auto put = [&](std::uint8_t index) {
        if (x < width && y < height) indices[y * width + x] = index;
        ++x;
    };
    std::size_t at = header.dataOffset;
    while (y < height && bytes.has(at, 2)) {
        const std::uint8_t count = bytes.u8(at);
        const std::uint8_t value = bytes.u8(at + 1);
        at += 2;
        if (count > 0) {
            for (std::uint8_t i = 0; i < count && x < width; ++i) {
                put(fourBits ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            }
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            y = height;
            break;
        case 2: // move by (dx, dy)
            if (!bytes.has(at, 2)) streamReadError();
            x += bytes.u8(at);
            y += bytes.u8(at + 1);
            at += 2;
            break;
        default: { // `value` literal pixels, padded to a 16-bit boundary
            const std::size_t literalBytes = fourBits ? (std::size_t{value} + 1) / 2 : value;
            const std::size_t padded = (literalBytes + 1) / 2 * 2;
            if (!bytes.has(at, padded)) streamReadError();
            for (std::size_t i = 0; i < value && x < width; ++i) {
                const std::uint8_t byte = bytes.u8(at + (fourBits ? i / 2 : i));
                put(fourBits ? static_cast<std::uint8_t>(i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
            }
            at += padded;
            break;
        }
        }
    }

    bitmap.resizeForOverwrite(header.width, header.height);
    for (std::size_t fileRow = 0; fileRow < height; ++fileRow) {
        Pixel* out = bitmap.row(targetRow(header, static_cast<std::int64_t>(fileRow)));
        const std::uint8_t* from = indices.data() + fileRow * width;
        for (std::size_t column = 0; column < width; ++column) out[column] = palette[from[column]];
    }
}

} // namespace

ImageHeader bmpHeader(std::span<const std::uint8_t> data) {
    if (data.empty()) return {};
    if (data.size() < kFileHeaderSize) streamReadError();
    const Header header = readHeader(Bytes(data));
    // The bitmap; run-length data is unpacked into one byte a pixel first.
    const bool runLength = header.compression == kRle8 || header.compression == kRle4;
    const auto pixels = static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
    return {{header.width, header.height}, pixels * (runLength ? 5 : 4)};
}

Bitmap decodeBmp(std::span<const std::uint8_t> data) {
    Bitmap bitmap;
    decodeBmp(data, bitmap);
    return bitmap;
}

void decodeBmp(std::span<const std::uint8_t> data, Bitmap& into) {
    if (data.empty()) {
        into.resizeForOverwrite(0, 0);
        return;
    }
    if (data.size() < kFileHeaderSize) streamReadError();
    const Bytes bytes(data);
    const Header header = readHeader(bytes);
    if (header.width == 0 || header.height == 0) {
        into.resizeForOverwrite(header.width, header.height);
    } else if (header.compression == kRle8 || header.compression == kRle4) {
        decodeRunLength(bytes, header, into);
    } else {
        decodeUncompressed(bytes, header, into);
    }
}

} // namespace morravix
