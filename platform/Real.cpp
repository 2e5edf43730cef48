#include "platform/Real.h"

#include <cfenv>
#include <cmath>

#include "platform/Errors.h"
#include "platform/Texts.h"

namespace morravix {

std::int32_t roundToInt32(Extended value) {
    // nearbyintl rounds in the current mode, which the program never changes from
    // round-to-nearest-even.
    const Extended rounded = std::nearbyintl(value);
    if (!(rounded >= -2147483648.0L && rounded <= 2147483647.0L)) {
        throw Error(texts::kInvalidFloatOperation);
    }
    return static_cast<std::int32_t>(rounded);
}

} // namespace morravix
