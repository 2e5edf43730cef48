/*
 * Turns the description of a bitmap into its bytes, with multi-byte values appended low byte
 * first. writeBmp emits the file header, the info or core header, masks, palette and pixel data in
 * that order, and does not check the fields against each other, so a layout may describe a file
 * that contradicts itself. packRows produces pixel bytes for a layout; bmpBytes and
 * uniformRleBmpBytes fill a whole layout and pass it to writeBmp, and writeBmpFile puts such bytes
 * on disk.
 */
#include "tests/support/BmpWriter.h"

#include <fstream>

namespace morravix::testing {

namespace {

// Bits above the low 16 are dropped: 0x12345 is stored as 45 23.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

std::vector<std::uint8_t> writeBmp(const BmpLayout& format) {
    const bool core = format.headerSize == 12;
    const std::size_t entrySize = core ? 3 : 4;
    const bool masksAfterHeader = format.masks && format.headerSize == 40;
    // Only a 40-byte header has its masks behind it, giving 14 + 40 + 12 = 66; a longer one holds
    // them inside its own length.
    const std::size_t headersEnd = 14 + format.headerSize + (masksAfterHeader ? 12 : 0);
    const std::size_t naturalOffset = headersEnd + format.palette.size() * entrySize;
    // An explicit dataOffset changes the stored field alone; the pixel data still follows the
    // palette directly.
    const std::uint32_t offset = format.dataOffset.value_or(static_cast<std::uint32_t>(naturalOffset));

    std::vector<std::uint8_t> out{'B', 'M'};
    put32(out, static_cast<std::uint32_t>(naturalOffset + format.pixelData.size()));
    put32(out, 0);
    put32(out, offset);
    put32(out, format.headerSize);
    if (core) {
        put16(out, static_cast<std::uint32_t>(format.width));
        put16(out, static_cast<std::uint32_t>(format.height));
        put16(out, 1);
        put16(out, format.bitCount);
    } else {
        put32(out, static_cast<std::uint32_t>(format.width));
        // The cast keeps the two's complement bits, so a height of -2 is stored as FE FF FF FF and
        // stays readable as top-down.
        put32(out, static_cast<std::uint32_t>(format.height));
        put16(out, 1);
        put16(out, format.bitCount);
        put32(out, format.compression);
        put32(out, static_cast<std::uint32_t>(format.pixelData.size()));
        put32(out, 2835);
        put32(out, 2835);
        put32(out, format.coloursUsed);
        put32(out, 0);
        if (format.headerSize > 40) {
            // Masks (red, green, blue); the rest of a long header stays zero.
            const std::array<std::uint32_t, 3> masks = format.masks.value_or(std::array<std::uint32_t, 3>{});
            for (const std::uint32_t mask : masks) put32(out, mask);
        }
    }
    // Every header, also one of a size the decoder refuses, gets its declared length.
    out.resize(14 + format.headerSize, 0);
    // These must follow the resize, which would otherwise cut the output back to 54 bytes and lose
    // them.
    if (masksAfterHeader) {
        for (const std::uint32_t mask : *format.masks) put32(out, mask);
    }
    // Entries are stored blue, green, red: 0x00FF8000 becomes 00 80 FF, plus a zero byte unless
    // the header is the 12-byte one.
    for (const std::uint32_t colour : format.palette) {
        out.push_back(static_cast<std::uint8_t>(colour));
        out.push_back(static_cast<std::uint8_t>(colour >> 8));
        out.push_back(static_cast<std::uint8_t>(colour >> 16));
        if (!core) out.push_back(0);
    }
    out.insert(out.end(), format.pixelData.begin(), format.pixelData.end());
    return out;
}

std::vector<std::uint8_t> packRows(const std::vector<std::vector<std::uint32_t>>& rows, std::uint16_t bitCount) {
    std::vector<std::uint8_t> out;
    for (const auto& row : rows) {
        std::vector<std::uint8_t> line;
        if (bitCount < 8) {
            const std::size_t perByte = 8 / bitCount;
            line.assign((row.size() + perByte - 1) / perByte, 0);
            for (std::size_t i = 0; i < row.size(); ++i) {
                // The leftmost pixel takes the highest bits: at 4 bits the shifts are 4, then 0,
                // so indices 1, 2, 3 pack to 12 30. A value wider than bitCount would spill into
                // its left neighbour.
                const auto shift = static_cast<unsigned>(8 - bitCount * (i % perByte + 1));
                line[i / perByte] = static_cast<std::uint8_t>(line[i / perByte] | (row[i] << shift));
            }
        } else {
            for (const std::uint32_t value : row) {
                for (unsigned byte = 0; byte < bitCount / 8u; ++byte) line.push_back(static_cast<std::uint8_t>(value >> (8 * byte)));
            }
        }
        // Rounds up to a multiple of four: three 24-bit pixels take 9 bytes and are padded to 12.
        line.resize((line.size() + 3) / 4 * 4, 0);
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

RgbImage solidImage(std::int32_t width, std::int32_t height, std::uint32_t rgb) {
    return RgbImage{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), rgb)};
}

std::vector<std::uint8_t> bmpBytes(const RgbImage& image, BmpHeader header) {
    std::vector<std::vector<std::uint32_t>> rows;
    // packRows expects file order, so the bottom row goes first; y is signed so that the loop can
    // end at -1.
    for (std::int32_t y = image.height - 1; y >= 0; --y) {
        const auto start = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
        rows.emplace_back(start, start + image.width);
    }
    BmpLayout layout;
    layout.headerSize = header == BmpHeader::Info40 ? 40 : 12;
    layout.width = image.width;
    layout.height = image.height;
    layout.pixelData = packRows(rows, 24);
    return writeBmp(layout);
}

std::vector<std::uint8_t> uniformRleBmpBytes(std::int32_t width, std::int32_t height, std::uint32_t rgb) {
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitCount = 8;
    layout.compression = 1; // run-length, 8 bits
    layout.coloursUsed = 1;
    layout.palette = {rgb};
    // The pair 0, 0 ends a line and 0, 1 ends the bitmap. No pixel is encoded, so the colour
    // relies on the decoder giving skipped pixels index 0.
    for (std::int32_t y = 0; y < height; ++y) layout.pixelData.insert(layout.pixelData.end(), {0, 0});
    layout.pixelData.insert(layout.pixelData.end(), {0, 1});
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // For 1000 x 1000 the marks take 2002 bytes and the padding brings them to 3906; the test
    // keeps resize from shortening longer data.
    if (layout.pixelData.size() < pixels / 256) layout.pixelData.resize(pixels / 256, 0);
    return writeBmp(layout);
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeBmpFile(const std::string& path, const RgbImage& image, BmpHeader header) {
    writeBytes(path, bmpBytes(image, header));
}

} // namespace morravix::testing
