// Image decoding: bytes in, a Bitmap or an Error out. Reading the file is a thin wrapper.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "runtime/Bitmap.h"
#include "runtime/Geometry.h"

namespace morravix {

// What a picture's header claims, read before anything is decoded: decoding gives a
// bitmap of exactly `size`, and needs at most `decodingBytes` of memory besides the file's
// own bytes (the bitmap among them). A caller that bounds its work checks these first.
struct ImageHeader {
    Size size;
    std::uint64_t decodingBytes = 0;
};

// A Windows bitmap file (the "BM" file header and an info header of 12, 40, 108 or 124
// bytes). Empty input is a 0 x 0 bitmap; 1 to 13 bytes raise "ｽﾄﾘｰﾑからの読み込みｴﾗｰ";
// anything else that is not such a bitmap (more than Bitmap::kMaxPixels pixels among it)
// raises "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です", and pixel data shorter than its header needs raises
// "ｽﾄﾘｰﾑからの読み込みｴﾗｰ"; so does run-length data too short to stand for its picture
// (more than 1024 pixels a byte). Palette indices past the palette read as black.
Bitmap decodeBmp(std::span<const std::uint8_t> bytes);
// The same into `into`, whose storage serves when large enough; after an error `into`
// holds any pixels of any size.
void decodeBmp(std::span<const std::uint8_t> bytes, Bitmap& into);
// Its header, with the errors decodeBmp raises for a header it refuses.
ImageHeader bmpHeader(std::span<const std::uint8_t> bytes);

// A PNG file, under the same size limits, and never with more pixels than its bytes can
// inflate to; pixels of alpha below `opaqueAlpha` (only alpha 0 for frames) carry
// kTransparentMark. Failures raise "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です".
Bitmap decodePng(std::span<const std::uint8_t> bytes, std::uint8_t opaqueAlpha = 1);
// Its header, with the errors decodePng raises before it decodes.
ImageHeader pngHeader(std::span<const std::uint8_t> bytes);

// True when the bytes start with the PNG signature.
bool looksLikePng(std::span<const std::uint8_t> bytes);

// Decodes PNG or BMP by its signature (BMP rules for anything that is not PNG).
Bitmap decodeImage(std::span<const std::uint8_t> bytes);
// The same into `into`, as decodeBmp does (a PNG gets fresh storage).
void decodeImage(std::span<const std::uint8_t> bytes, Bitmap& into);
// The header by the signature, as decodeImage would read it.
ImageHeader readImageHeader(std::span<const std::uint8_t> bytes);

// Reads a frame file's bytes into `buffer`, whose storage serves the next file as well. A
// missing file, anything but a regular file (a folder, a pipe), or a file that cannot be
// read raises "ﾌｧｲﾙ %s は開けません" with the path; a file too large to be a frame raises "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です" before it is read. A file
// of more than `maxBytes` (and no more than that) is not read: false.
bool readImageFile(const std::string& path, std::vector<std::uint8_t>& buffer,
                   std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max());

// Loads a frame file: readImageFile's errors, then decodeImage's.
Bitmap loadImageFile(const std::string& path);
// The same, reading the file into `buffer`, whose storage serves the next file as well.
Bitmap loadImageFile(const std::string& path, std::vector<std::uint8_t>& buffer);

// Encodes a bitmap as a 24-bit bottom-up Windows bitmap file; the top byte of each pixel
// is left out.
std::vector<std::uint8_t> encodeBmp(const Bitmap& bitmap);

// Encodes a bitmap as PNG; pixels with kTransparentMark become alpha 0, all others opaque.
std::vector<std::uint8_t> encodePng(const Bitmap& bitmap);
void savePng(const std::string& path, const Bitmap& bitmap);
// Writes a picture file of any format as a new file in the place of what the name held (a
// link there is replaced, never followed); a file that cannot be written raises
// "%s に書き込めません" with the path.
void saveFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace morravix
