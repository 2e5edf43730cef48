#include "runtime/Real.h"

#include <cfenv>
#include <cmath>

#include "runtime/Errors.h"
#include "runtime/Texts.h"

namespace morravix {

std::int32_t roundToInt32(Extended value) {
    // rintl rounds in the current mode, which the program never changes from
    // round-to-nearest-even. Unlike nearbyintl it need not save and restore the FPU
    // state around the rounding, which the animation's tick pays on every figure.
    const Extended rounded = std::rintl(value);
    if (!(rounded >= -2147483648.0L && rounded <= 2147483647.0L)) {
        throw Error(&Texts::invalidFloatOperation);
    }
    return static_cast<std::int32_t>(rounded);
}

} // namespace morravix
