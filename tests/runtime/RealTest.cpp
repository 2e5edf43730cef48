/*
 * Checks the rounding of Extended to a 32-bit integer and its narrowing to Single. Rounding goes
 * to the nearest integer with ties to even, and a result that does not fit raises an Error. The
 * last test needs an Extended with at least 64 significant bits, so it fails where that type is no
 * wider than double.
 */
#include "runtime/Real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/Errors.h"

namespace morravix {
namespace {

TEST(Real, RoundsTiesToEven) {
    struct Case {
        Extended value;
        std::int32_t rounded;
    };
    // The range applies to the rounded result: 2147483647.4 goes down and fits, and -2147483648.5
    // is a tie that goes to the even INT32_MIN.
    for (const Case& c : {Case{0.0L, 0}, Case{0.5L, 0}, Case{1.5L, 2}, Case{2.5L, 2}, Case{3.5L, 4},
                          Case{-0.5L, 0}, Case{-1.5L, -2}, Case{-2.5L, -2}, Case{0.49999L, 0},
                          Case{2.5000001L, 3}, Case{-2.5000001L, -3}, Case{7.75L, 8}, Case{-7.25L, -7},
                          Case{2147483647.0L, INT32_MAX}, Case{2147483647.4L, INT32_MAX},
                          Case{-2147483648.0L, INT32_MIN}, Case{-2147483648.5L, INT32_MIN}}) {
        EXPECT_EQ(roundToInt32(c.value), c.rounded) << static_cast<double>(c.value);
    }
}

TEST(Real, OutOfRangeOrNotFiniteIsAnInvalidOperation) {
    // 2147483647.5 is a tie whose even neighbour is 2147483648, one past INT32_MAX.
    for (Extended value : {2147483647.5L, 2147483648.0L, -2147483648.6L, -2147483649.0L, 1e30L,
                           std::numeric_limits<Extended>::infinity(), -std::numeric_limits<Extended>::infinity(),
                           std::numeric_limits<Extended>::quiet_NaN()}) {
        try {
            roundToInt32(value);
            ADD_FAILURE() << "no error for " << static_cast<double>(value);
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), "浮動小数点演算が不正です");
        }
    }
}

TEST(Real, ExtendedCarriesMoreThanDouble) {
    ASSERT_GE(std::numeric_limits<Extended>::digits, 64);
    // 1 + 2^-60 needs 61 significant bits, more than the 53 of a double.
    const Extended tiny = std::ldexp(1.0L, -60);
    EXPECT_NE(1.0L + tiny, 1.0L);
    // Just above a tie of single: rounded once it goes up; through double it would first
    // land on the tie and then go to even (down).
    const Extended value = 1.0L + std::ldexp(1.0L, -24) + tiny;
    // Singles just above 1 are 2^-23 apart, so 2^-24 is exactly half a step.
    EXPECT_EQ(toSingle(value), 1.0f + std::ldexp(1.0f, -23));
    // Shows that this value really tells the two routes apart.
    EXPECT_EQ(static_cast<Single>(static_cast<double>(value)), 1.0f);
}

} // namespace
} // namespace morravix
