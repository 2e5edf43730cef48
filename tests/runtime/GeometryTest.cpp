/*
 * Checks the rectangle operations against one fixed box: intersection, the rectangle around two
 * others, whether two meet, and whether one lies inside another. The pair operations are tried in
 * both orders, since they must not depend on which rectangle is asked.
 */
#include "runtime/Geometry.h"

#include <gtest/gtest.h>

namespace morravix {
namespace {

// Left, top, right, bottom. Right and bottom lie just outside, so the last pixel of the box is
// (29, 39).
constexpr Rect kBox{10, 20, 30, 40};

struct PairCase {
    const char* what;
    Rect other;
    // Rectangles that merely touch give the default Rect, not a strip of zero width such as {30,
    // 20, 30, 40}.
    Rect intersection;
    Rect around;
    bool meets;
};

TEST(Geometry, PairsOfRectangles) {
    const PairCase cases[] = {
        {"overlapping", {20, 30, 50, 60}, {20, 30, 30, 40}, {10, 20, 50, 60}, true},
        {"the same", kBox, kBox, kBox, true},
        {"one inside", {12, 22, 14, 24}, {12, 22, 14, 24}, kBox, true},
        {"touching at the right edge", {30, 20, 40, 40}, {}, {10, 20, 40, 40}, false},
        {"touching at the bottom edge", {10, 40, 30, 50}, {}, {10, 20, 30, 50}, false},
        {"apart", {-5, -5, 0, 0}, {}, {-5, -5, 30, 40}, false},
        {"sharing one pixel", {29, 39, 31, 41}, {29, 39, 30, 40}, {10, 20, 31, 41}, true},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kBox.intersection(c.other), c.intersection);
        EXPECT_EQ(c.other.intersection(kBox), c.intersection);
        EXPECT_EQ(kBox.around(c.other), c.around);
        EXPECT_EQ(c.other.around(kBox), c.around);
        EXPECT_EQ(kBox.meets(c.other), c.meets);
        EXPECT_EQ(c.other.meets(kBox), c.meets);
    }
}

TEST(Geometry, InsideCountsTheEdgesIn) {
    EXPECT_TRUE(kBox.inside(kBox));
    EXPECT_TRUE((Rect{12, 22, 30, 40}.inside(kBox)));
    EXPECT_FALSE((Rect{9, 20, 30, 40}.inside(kBox)));
    EXPECT_FALSE((Rect{10, 20, 31, 40}.inside(kBox)));
    EXPECT_FALSE((Rect{10, 19, 30, 40}.inside(kBox)));
    EXPECT_FALSE((Rect{10, 20, 30, 41}.inside(kBox)));
    // The relation has a direction: the small rectangle lies in the box, not the box in it.
    EXPECT_FALSE(kBox.inside({12, 22, 14, 24}));
}

} // namespace
} // namespace morravix
