// Builds Windows bitmap files byte by byte, so that each decoder case states exactly what
// the file holds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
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

} // namespace morravix::testing
