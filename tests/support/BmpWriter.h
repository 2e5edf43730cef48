// Builds Windows bitmap files byte by byte, so that each decoder case states exactly what
// the file holds; and the plain 24-bit and one-colour run-length files that fixtures use.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morravix::testing {

struct BmpLayout {
    std::uint32_t headerSize = 40; // 12, 40, 108 or 124 (or anything, to test refusal)
    std::int32_t width = 0;
    std::int32_t height = 0; // negative: top-down
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::vector<std::uint32_t> palette; // 0x00RRGGBB; 3 bytes each under a 12-byte header
    std::optional<std::array<std::uint32_t, 3>> masks; // red, green, blue
    std::vector<std::uint8_t> pixelData;               // as stored in the file
    std::optional<std::uint32_t> dataOffset;           // default: right after the palette
};

std::vector<std::uint8_t> writeBmp(const BmpLayout& format);

// Rows in file order, packed as the file stores them (4-byte aligned). Values are palette
// indices up to 8 bits, a 16-bit word, 0x00RRGGBB for 24 bits, a 32-bit word for 32.
std::vector<std::uint8_t> packRows(const std::vector<std::vector<std::uint32_t>>& rows, std::uint16_t bitCount);

// Pixels as 0xRRGGBB, row by row from the top.
struct RgbImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(std::int32_t x, std::int32_t y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    void set(std::int32_t x, std::int32_t y, std::uint32_t rgb) {
        pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = rgb;
    }
};

RgbImage solidImage(std::int32_t width, std::int32_t height, std::uint32_t rgb);

enum class BmpHeader { Info40, Core12 };

// A 24-bit bottom-up file of the image, with the 40-byte info header or the 12-byte core one.
std::vector<std::uint8_t> bmpBytes(const RgbImage& image, BmpHeader header = BmpHeader::Info40);

// A run-length 8-bit bitmap of one colour: every row is a bare end-of-line, so a huge
// image takes a few bytes per row. Padded after the end mark to one byte per 256 pixels,
// as a decoder may ask of compressed data before it believes the header.
std::vector<std::uint8_t> uniformRleBmpBytes(std::int32_t width, std::int32_t height, std::uint32_t rgb);

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
void writeBmpFile(const std::string& path, const RgbImage& image, BmpHeader header = BmpHeader::Info40);

} // namespace morravix::testing
