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

// The chunks up to IEND, checked to lie within the bytes, since the decoder sizes its
// buffers by the lengths they declare; nothing when one does not. Empty data chunks carry
// nothing and the decoder would copy them from a null buffer, so they are left out.
std::optional<std::vector<std::uint8_t>> checkedChunks(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kChunkFrame = 12; // length, type and checksum
    constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;
    std::vector<std::uint8_t> kept(bytes.begin(), bytes.begin() + kPngSignature.size());
    std::size_t at = kPngSignature.size();
    while (bytes.size() - at >= kChunkFrame) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint32_t length = bigEndian32(chunk);
        if (length > kMaxChunkLength || length > bytes.size() - at - kChunkFrame) return std::nullopt;
        const bool emptyData = length == 0 && std::memcmp(chunk + 4, "IDAT", 4) == 0;
        if (!emptyData) kept.insert(kept.end(), chunk, chunk + kChunkFrame + length);
        at += kChunkFrame + length;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) return kept;
    }
    return std::nullopt;
}

} // namespace

bool looksLikePng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

Bitmap decodePng(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX) || !looksLikePng(bytes)) throw Error(&Texts::invalidBitmap);
    const std::optional<std::vector<std::uint8_t>> png = checkedChunks(bytes);
    if (!png) throw Error(&Texts::invalidBitmap);
    const auto length = static_cast<int>(png->size());
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(png->data(), length, &width, &height, &channels) == 0) throw Error(&Texts::invalidBitmap);
    const std::int64_t pixelCount = std::int64_t{width} * height;
    if (width < 1 || height < 1 || pixelCount > Bitmap::kMaxPixels || pixelCount > kMaxPixelsPerPngByte * length) {
        throw Error(&Texts::invalidBitmap);
    }

    const std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
        stbi_load_from_memory(png->data(), length, &width, &height, &channels, 4), &stbi_image_free);
    if (!rgba) throw Error(&Texts::invalidBitmap);
    Bitmap bitmap(width, height);
    const stbi_uc* from = rgba.get();
    for (std::int32_t y = 0; y < height; ++y) {
        Pixel* out = bitmap.row(y);
        for (std::int32_t x = 0; x < width; ++x, from += 4) {
            const Pixel colour = (Pixel{from[0]} << 16) | (Pixel{from[1]} << 8) | from[2];
            out[x] = from[3] == 0 ? (colour | kTransparentMark) : colour;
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
