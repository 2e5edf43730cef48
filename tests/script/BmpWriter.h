// Writes Windows bitmap files for test fixtures: 24-bit, bottom-up, 40-byte info header
// (or the 12-byte core header), rows padded to 4 bytes; and large one-colour run-length ones.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace morravix::test {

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

inline RgbImage solidImage(std::int32_t width, std::int32_t height, std::uint32_t rgb) {
    return RgbImage{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), rgb)};
}

enum class BmpHeader { Info40, Core12 };

inline std::vector<std::uint8_t> bmpBytes(const RgbImage& image, BmpHeader header = BmpHeader::Info40) {
    const std::uint32_t infoSize = header == BmpHeader::Info40 ? 40 : 12;
    const std::uint32_t rowSize = (static_cast<std::uint32_t>(image.width) * 3 + 3) & ~3u;
    const std::uint32_t dataOffset = 14 + infoSize;
    const std::uint32_t fileSize = dataOffset + rowSize * static_cast<std::uint32_t>(image.height);
    std::vector<std::uint8_t> out;
    out.reserve(fileSize);
    auto put16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    put32(fileSize);
    put32(0);
    put32(dataOffset);
    put32(infoSize);
    if (header == BmpHeader::Info40) {
        put32(static_cast<std::uint32_t>(image.width));
        put32(static_cast<std::uint32_t>(image.height));
        put16(1);  // planes
        put16(24); // bits per pixel
        put32(0);  // no compression
        put32(rowSize * static_cast<std::uint32_t>(image.height));
        put32(2835);
        put32(2835);
        put32(0);
        put32(0);
    } else {
        put16(static_cast<std::uint32_t>(image.width));
        put16(static_cast<std::uint32_t>(image.height));
        put16(1);
        put16(24);
    }
    for (std::int32_t y = image.height - 1; y >= 0; --y) {
        for (std::int32_t x = 0; x < image.width; ++x) {
            const std::uint32_t rgb = image.at(x, y);
            out.push_back(static_cast<std::uint8_t>(rgb));
            out.push_back(static_cast<std::uint8_t>(rgb >> 8));
            out.push_back(static_cast<std::uint8_t>(rgb >> 16));
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(image.width) * 3; pad < rowSize; ++pad) out.push_back(0);
    }
    return out;
}

// A run-length 8-bit bitmap of one colour: every row is a bare end-of-line, so a huge
// image takes a few bytes per row. Padded after the end mark to one byte per 256 pixels,
// as a decoder may ask of compressed data before it believes the header.
inline std::vector<std::uint8_t> uniformRleBmpBytes(std::int32_t width, std::int32_t height, std::uint32_t rgb) {
    std::vector<std::uint8_t> data;
    for (std::int32_t y = 0; y < height; ++y) data.insert(data.end(), {0, 0});
    data.insert(data.end(), {0, 1});
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (data.size() < pixels / 256) data.resize(pixels / 256, 0);
    const std::uint32_t dataOffset = 14 + 40 + 4;
    std::vector<std::uint8_t> out;
    auto put32 = [&](std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    auto put16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    out.push_back('B');
    out.push_back('M');
    put32(dataOffset + static_cast<std::uint32_t>(data.size()));
    put32(0);
    put32(dataOffset);
    put32(40);
    put32(static_cast<std::uint32_t>(width));
    put32(static_cast<std::uint32_t>(height));
    put16(1);
    put16(8);
    put32(1); // run-length, 8 bits
    put32(static_cast<std::uint32_t>(data.size()));
    put32(0);
    put32(0);
    put32(1); // one palette entry
    put32(0);
    put32(rgb); // B, G, R, 0
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeBmp(const std::string& path, const RgbImage& image, BmpHeader header = BmpHeader::Info40) {
    writeBytes(path, bmpBytes(image, header));
}

} // namespace morravix::test
