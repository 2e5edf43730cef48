/*
 * Draws a white disc on a black square and scans it into one column run per row, so painting
 * copies runs without testing pixels.
 */
#include "engine/SpotShape.h"

#include <cassert>

namespace morravix {

void SpotShape::prepare(std::int32_t roundedDiagonal) {
    if (d == roundedDiagonal) return;
    d = roundedDiagonal;
    const std::int32_t side = d + 4;
    square = Bitmap(side, side, kBlack);
    // Corners, not a size: d = 60 gives 2 to 60 in a 64-pixel square.
    square.ellipse({2, 2, d, d}, kWhite, kWhite);
    // A disc meets every row in one run of pixels.
    rows.assign(static_cast<std::size_t>(side), RowSpan{});
    for (std::int32_t y = 0; y < side; ++y) {
        const Pixel* line = square.row(y);
        std::int32_t begin = 0;
        while (begin < side && line[begin] != kWhite) ++begin;
        std::int32_t end = begin;
        while (end < side && line[end] == kWhite) ++end;
        // A row without white stores 0, 0, which painters fill wholly black.
        rows[static_cast<std::size_t>(y)] = begin < side ? RowSpan{begin, end} : RowSpan{};
        for (std::int32_t x = end; x < side; ++x) assert(line[x] != kWhite);
    }
}

} // namespace morravix
