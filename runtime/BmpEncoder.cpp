// Windows bitmap output for the tools: the plainest form every reader takes.
#include "runtime/ImageFile.h"

namespace morravix {

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;

// Writes the low bytes of value, lowest first, whatever the machine's own byte order; higher bits
// are dropped. 0x1234 in 2 bytes becomes 34 12. More than 4 bytes would shift past the width of
// value.
void putLittleEndian(std::uint8_t* to, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) to[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

std::vector<std::uint8_t> encodeBmp(const Bitmap& bitmap) {
    // Rows are padded to four bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(bitmap.width()) * 3 + 3) / 4 * 4;
    // A row of 2 pixels has 6 colour bytes, so rowBytes is (6 + 3) / 4 * 4 = 8.
    const std::size_t dataBytes = rowBytes * static_cast<std::size_t>(bitmap.height());
    const std::size_t offset = kFileHeaderBytes + kInfoHeaderBytes;
    // The vector starts zeroed, so the header fields not set below, such as compression, and the
    // padding at the row ends stay 0.
    std::vector<std::uint8_t> out(offset + dataBytes);
    std::uint8_t* at = out.data();
    at[0] = 'B';
    at[1] = 'M';
    putLittleEndian(at + 2, static_cast<std::uint32_t>(out.size()), 4);
    putLittleEndian(at + 10, static_cast<std::uint32_t>(offset), 4);
    at += kFileHeaderBytes;
    putLittleEndian(at, kInfoHeaderBytes, 4);
    putLittleEndian(at + 4, static_cast<std::uint32_t>(bitmap.width()), 4);
    // A positive height tells readers that the rows run bottom-up.
    putLittleEndian(at + 8, static_cast<std::uint32_t>(bitmap.height()), 4);
    putLittleEndian(at + 12, 1, 2);  // planes
    putLittleEndian(at + 14, 24, 2); // bits a pixel
    putLittleEndian(at + 20, static_cast<std::uint32_t>(dataBytes), 4);
    // Bottom-up: the last row first.
    for (std::int32_t y = 0; y < bitmap.height(); ++y) {
        // With a height of 3, y = 0 lands in slot 2, the last of the file.
        std::uint8_t* row = out.data() + offset + static_cast<std::size_t>(bitmap.height() - 1 - y) * rowBytes;
        const Pixel* from = bitmap.row(y);
        for (std::int32_t x = 0; x < bitmap.width(); ++x) putLittleEndian(row + 3 * static_cast<std::size_t>(x), from[x], 3);
    }
    return out;
}

} // namespace morravix
