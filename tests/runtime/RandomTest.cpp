/*
 * Compares Random with Reference, a separate statement of the same rule, and checks the range of
 * its results. Integer draws are compared by state as well as by value, so a skipped or extra step
 * is noticed even when the values agree. Unseeded generators start from state 0, which makes every
 * run repeat the same numbers.
 */
#include "runtime/Random.h"

#include <gtest/gtest.h>

#include <climits>

namespace morravix {
namespace {

// The generator's rule written out independently: state' = state * 134775813 + 1 (mod 2^32);
// an integer below n is the high half of state' * n, a real is state' / 2^32.
struct Reference {
    // Held in 64 bits but masked below 2^32 after each step; the multiplier is below 2^28, so the
    // product cannot overflow.
    std::uint64_t state = 0;
    std::uint32_t next() {
        state = (state * 134775813u + 1u) & 0xFFFFFFFFu;
        return static_cast<std::uint32_t>(state);
    }
};

TEST(Random, StartsInTheFixedState) {
    Random random;
    EXPECT_EQ(random.state(), 0u);
    random.nextInt(10);
    EXPECT_EQ(random.state(), 1u); // 0 * multiplier + 1
}

TEST(Random, FollowsTheReferenceSequence) {
    for (std::uint32_t seed : {0u, 1u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        Random random;
        random.seed(seed);
        Reference reference{seed};
        for (std::int32_t n : {1, 2, 7, 50, 100, 500, 1000, INT32_MAX, 3, 640, 480}) {
            const std::uint32_t r = reference.next();
            // The product needs 64 bits. For example, state 134775814 with n = 100 gives
            // 13477581400, whose high half is 3.
            EXPECT_EQ(random.nextInt(n), static_cast<std::int32_t>((std::uint64_t{r} * static_cast<std::uint32_t>(n)) >> 32));
            EXPECT_EQ(random.state(), r);
        }
        const std::uint32_t r = reference.next();
        EXPECT_EQ(random.nextReal(), static_cast<Extended>(r) / 4294967296.0L);
    }
}

TEST(Random, TwoFreshGeneratorsDrawTheSame) {
    Random a;
    Random b;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.nextInt(1 + i), b.nextInt(1 + i));
        ASSERT_EQ(a.nextReal(), b.nextReal());
    }
}

TEST(Random, IntegersStayInRange) {
    Random random;
    for (std::int32_t n : {1, 2, 3, 7, 50, 1000, INT32_MAX}) {
        std::int32_t low = INT32_MAX;
        std::int32_t high = INT32_MIN;
        for (int i = 0; i < 2000; ++i) {
            const std::int32_t v = random.nextInt(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        // 2000 draws reach both ends of a small range, but cannot be relied on to do so for 1000
        // or more values.
        if (n <= 50) {
            EXPECT_EQ(low, 0) << n;
            EXPECT_EQ(high, n - 1) << n;
        }
    }
}

TEST(Random, EmptyOrNegativeRangeGivesZeroAndStillDraws) {
    // Read as unsigned, the negative values would be huge ranges, so zero shows that they count as
    // empty. The state must still advance once.
    for (std::int32_t n : {0, -1, INT32_MIN}) {
        Random random;
        random.seed(12345);
        EXPECT_EQ(random.nextInt(n), 0);
        Reference reference{12345};
        EXPECT_EQ(random.state(), reference.next());
    }
}

TEST(Random, RealsLieInZeroToOne) {
    Random random;
    for (std::uint32_t seed : {0xFFFFFFFEu, 0u, 77u}) {
        random.seed(seed);
        for (int i = 0; i < 1000; ++i) {
            const Extended v = random.nextReal();
            ASSERT_GE(v, 0.0L);
            ASSERT_LT(v, 1.0L);
        }
    }
}

} // namespace
} // namespace morravix
