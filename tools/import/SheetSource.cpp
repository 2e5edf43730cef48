// PNG sprite sheets: one picture holding a grid of equal frames.
#include <algorithm>

#include "runtime/Errors.h"
#include "runtime/ImageFile.h"
#include "tools/import/ImportTexts.h"
#include "tools/import/Sources.h"

namespace morravix {

namespace {

// Alpha below this is transparent in the frames written.
constexpr std::uint8_t kOpaqueAlpha = 128;

// Cell `index` of the sheet, counted row by row, `columns` to a row.
Bitmap cell(const Bitmap& sheet, Size size, std::int32_t index, std::int32_t columns) {
    const std::int32_t left = index % columns * size.width;
    const std::int32_t top = index / columns * size.height;
    Bitmap out(size.width, size.height);
    for (std::int32_t y = 0; y < size.height; ++y) std::copy_n(sheet.row(top + y) + left, size.width, out.row(y));
    return out;
}

bool allTransparent(const Bitmap& image) {
    return std::ranges::all_of(image.pixels(), [](Pixel p) { return (p & kTransparentMark) == kTransparentMark; });
}

} // namespace

std::int32_t readSheet(std::span<const std::uint8_t> bytes, const std::string& shownPath, Size grid,
                       FrameCollector& frames) {
    Bitmap sheet;
    try {
        const ImageHeader header = pngHeader(bytes);
        if (header.size.width % grid.width != 0 || header.size.height % grid.height != 0) {
            throw ImportError(&ImportTexts::gridDoesNotDivide,
                              {std::to_string(header.size.width), std::to_string(header.size.height),
                               std::to_string(grid.width), std::to_string(grid.height)});
        }
        frames.checkCanvas({header.size.width / grid.width, header.size.height / grid.height});
        sheet = decodePng(bytes, kOpaqueAlpha);
    } catch (const Error& error) {
        throw ImportError(&ImportTexts::badPng, {shownPath, error.message()});
    }
    const Size size{sheet.width() / grid.width, sheet.height() / grid.height};
    const std::int32_t cells = grid.width * grid.height;
    // A sheet with nothing on it still makes one frame.
    std::int32_t count = cells;
    while (count > 1 && allTransparent(cell(sheet, size, count - 1, grid.width))) --count;
    frames.begin(size, count, 0);
    for (std::int32_t i = 0; i < count; ++i) frames.add(cell(sheet, size, i, grid.width), 0);
    return cells - count;
}

} // namespace morravix
