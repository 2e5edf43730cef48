// Extended-precision arithmetic and the runtime's rounding.
//
// Formulas are worked out in Extended (80-bit long double on x86, also under mingw-w64)
// and rounded to single once, when stored: write them with Extended operands and wrap
// the result in toSingle().
#pragma once

#include <cstdint>

namespace morravix {

using Extended = long double;
using Single = float;

inline Single toSingle(Extended value) { return static_cast<Single>(value); }

// Rounds to the nearest 32-bit integer, ties to even. A value that is not finite or lies
// outside the 32-bit range raises the runtime's invalid-operation Error.
std::int32_t roundToInt32(Extended value);

} // namespace morravix
