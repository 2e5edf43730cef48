// PNG frames through stb_image, held to the same limits as bitmap files; PNG output for
// the tools through stb_image_write.
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>

#include "runtime/Errors.h"
#include "runtime/ImageFile.h"
#include "runtime/Texts.h"

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace morravix {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Deflate cannot expand a byte into more than 1032, and a pixel takes at least one bit of
// the inflated data: a PNG that claims more pixels than that is lying about its size, and
// believing it would make a tiny file allocate a huge picture.
constexpr std::int64_t kMaxPixelsPerPngByte = 8 * 1032;

std::uint32_t bigEndian32(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

// The signature and the chunks up to IEND, checked to lie within the bytes, since the
// decoder sizes its buffers by the lengths they declare; and the first header chunk.
struct PngLayout {
    std::span<const std::uint8_t> chunks;
    bool emptyData = false; // holds an IDAT chunk of no bytes
    std::uint8_t bitDepth = 0;
    std::uint8_t colourType = 0;
    bool interlaced = false;
};

std::optional<PngLayout> layoutOf(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kChunkFrame = 12; // length, type and checksum
    constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;
    constexpr std::uint32_t kHeaderLength = 13;
    PngLayout layout;
    bool header = false;
    std::size_t at = kPngSignature.size();
    while (bytes.size() - at >= kChunkFrame) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint32_t length = bigEndian32(chunk);
        if (length > kMaxChunkLength || length > bytes.size() - at - kChunkFrame) return std::nullopt;
        if (!header && length == kHeaderLength && std::memcmp(chunk + 4, "IHDR", 4) == 0) {
            header = true;
            layout.bitDepth = chunk[16];
            layout.colourType = chunk[17];
            layout.interlaced = chunk[20] != 0;
        }
        layout.emptyData = layout.emptyData || (length == 0 && std::memcmp(chunk + 4, "IDAT", 4) == 0);
        at += kChunkFrame + length;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) {
            layout.chunks = bytes.first(at);
            return layout;
        }
    }
    return std::nullopt;
}

// The chunks without their empty data chunks, which carry nothing and which the decoder
// would copy from a null buffer.
std::vector<std::uint8_t> withoutEmptyData(std::span<const std::uint8_t> chunks) {
    std::vector<std::uint8_t> kept(chunks.begin(), chunks.begin() + kPngSignature.size());
    for (std::size_t at = kPngSignature.size(); at < chunks.size();) {
        const std::uint8_t* chunk = chunks.data() + at;
        const std::size_t size = 12 + std::size_t{bigEndian32(chunk)};
        if (size > 12 || std::memcmp(chunk + 4, "IDAT", 4) != 0) kept.insert(kept.end(), chunk, chunk + size);
        at += size;
    }
    return kept;
}

// Bytes a pixel of the image as stored: channels by colour type, two bytes a channel at 16 bits.
std::uint64_t storedBytesPerPixel(const PngLayout& layout) {
    const std::uint64_t channels = layout.colourType == 2 ? 3 : layout.colourType == 4 ? 2 : layout.colourType == 6 ? 4 : 1;
    return channels * (layout.bitDepth == 16 ? 2 : 1);
}

struct CheckedPng {
    PngLayout layout;
    ImageHeader header;
};

// Everything the decoder is told before it decodes: refused here unless it is a PNG within
// the limits.
CheckedPng checkedPng(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX) || !looksLikePng(bytes)) throw Error(&Texts::invalidBitmap);
    const std::optional<PngLayout> layout = layoutOf(bytes);
    if (!layout) throw Error(&Texts::invalidBitmap);
    int width = 0;
    int height = 0;
    int channels = 0;
    const auto length = static_cast<int>(layout->chunks.size());
    if (stbi_info_from_memory(layout->chunks.data(), length, &width, &height, &channels) == 0) throw Error(&Texts::invalidBitmap);
    const std::int64_t pixelCount = std::int64_t{width} * height;
    if (width < 1 || height < 1 || pixelCount > Bitmap::kMaxPixels || pixelCount > kMaxPixelsPerPngByte * length) {
        throw Error(&Texts::invalidBitmap);
    }
    // The decoder holds the inflated image and its unfiltered copy (and, interlaced, one
    // pass more); then its four-channel result beside the bitmap made from it.
    const std::uint64_t stored = storedBytesPerPixel(*layout);
    const std::uint64_t perPixel = std::max<std::uint64_t>(stored * (layout->interlaced ? 3 : 2), 8);
    const std::uint64_t copy = layout->emptyData ? layout->chunks.size() : 0;
    return {*layout, {{width, height}, static_cast<std::uint64_t>(pixelCount) * perPixel + copy}};
}

} // namespace

bool looksLikePng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

ImageHeader pngHeader(std::span<const std::uint8_t> bytes) {
    return checkedPng(bytes).header;
}

Bitmap decodePng(std::span<const std::uint8_t> bytes, std::uint8_t opaqueAlpha) {
    const CheckedPng png = checkedPng(bytes);
    const std::vector<std::uint8_t> copy = png.layout.emptyData ? withoutEmptyData(png.layout.chunks) : std::vector<std::uint8_t>{};
    const std::span<const std::uint8_t> chunks = png.layout.emptyData ? std::span<const std::uint8_t>(copy) : png.layout.chunks;
    int width = 0;
    int height = 0;
    int channels = 0;
    const std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
        stbi_load_from_memory(chunks.data(), static_cast<int>(chunks.size()), &width, &height, &channels, 4), &stbi_image_free);
    if (!rgba) throw Error(&Texts::invalidBitmap);
    Bitmap bitmap(width, height);
    const stbi_uc* from = rgba.get();
    for (std::int32_t y = 0; y < height; ++y) {
        Pixel* out = bitmap.row(y);
        for (std::int32_t x = 0; x < width; ++x, from += 4) {
            const Pixel colour = (Pixel{from[0]} << 16) | (Pixel{from[1]} << 8) | from[2];
            out[x] = from[3] < opaqueAlpha ? (colour | kTransparentMark) : colour;
        }
    }
    return bitmap;
}

std::vector<std::uint8_t> encodePng(const Bitmap& bitmap) {
    std::vector<std::uint8_t> rgba(bitmap.pixels().size() * 4);
    std::uint8_t* to = rgba.data();
    for (const Pixel pixel : bitmap.pixels()) {
        *to++ = static_cast<std::uint8_t>(pixel >> 16);
        *to++ = static_cast<std::uint8_t>(pixel >> 8);
        *to++ = static_cast<std::uint8_t>(pixel);
        *to++ = (pixel & kTransparentMark) == kTransparentMark ? 0 : 255;
    }
    std::vector<std::uint8_t> out;
    const auto append = [](void* context, void* data, int size) {
        auto* target = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* first = static_cast<const std::uint8_t*>(data);
        target->insert(target->end(), first, first + size);
    };
    if (stbi_write_png_to_func(append, &out, bitmap.width(), bitmap.height(), 4, rgba.data(), bitmap.width() * 4) == 0) {
        throw Error(&Texts::invalidBitmap);
    }
    return out;
}

} // namespace morravix
