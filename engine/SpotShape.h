// The Type-A square before the snapshot goes in: black, with a white disc whose box is
// (2, 2)-(d, d). It depends on the frame size only, so a window makes it once.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/Bitmap.h"

namespace morravix {

struct SpotShape {
    // The disc's columns [begin, end) on one row of the square; empty rows have begin == end.
    struct RowSpan {
        std::int32_t begin = 0;
        std::int32_t end = 0;
    };

    std::int32_t d = -1; // the rounded diagonal it was made for
    Bitmap square;       // (d + 4) x (d + 4)
    std::vector<RowSpan> rows;

    // Makes the shape for rounded diagonal d, unless it is made already.
    void prepare(std::int32_t roundedDiagonal);
};

} // namespace morravix
