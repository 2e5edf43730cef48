#include <cmath>

#include "tests/engine/EngineFixture.h"

namespace morravix::testing {
namespace {

struct MotionCase {
    const char* name;
    std::vector<Sprite> figures; // figure 1 is the one moved
    Single x, y, dx, dy;         // figure 1 afterwards
};

class MotionCases : public ::testing::TestWithParam<MotionCase> {};

// Frames 30 x 40 (D = 50) in a 640 x 480 window.
TEST_P(MotionCases, MovesFigureOneAsComputedInExtendedPrecision) {
    const MotionCase& c = GetParam();
    SaverState state;
    giveFrames(state, 30, 40);
    for (const Sprite& figure : c.figures) addSprite(state, figure.X, figure.Y, figure.DX, figure.DY);
    headless::HeadlessSystem system;
    TestWindow window(640, 480);

    MoveSprite(state, 1, {system, window});

    const Sprite& moved = state.Sprites[1];
    EXPECT_NEAR(moved.X, c.x, 1e-6 * std::fabs(c.x) + 1e-6);
    EXPECT_NEAR(moved.Y, c.y, 1e-6 * std::fabs(c.y) + 1e-6);
    EXPECT_NEAR(moved.DX, c.dx, 1e-6);
    EXPECT_NEAR(moved.DY, c.dy, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, MotionCases,
    ::testing::Values(
        MotionCase{"LeftEdgeOutweighsOldDirection", {{0, 200, 0, 1}}, 0.980579f, 200.196121f, 0.980579f, 0.196122f},
        MotionCase{"PushedAwayFromFigureTenPixelsRight",
                   {{100, 100, 1, 0}, {160, 100, 0, 0}},
                   100.998230f,
                   100.059448f,
                   0.998231f,
                   0.059451f},
        MotionCase{"SamePlaceCountsAsNegativeSide",
                   {{100, 100, 0, -1}, {100, 100, 0, -1}},
                   100.812069f,
                   100.583561f,
                   0.812069f,
                   0.583561f}),
    [](const auto& info) { return std::string(info.param.name); });

// A lone figure half way down (the top and bottom pushes cancel exactly) with old direction
// (0, 1): its new direction is (push, 1) scaled, so DX / DY is the edge's push.
struct EdgeCase {
    Single x;
    double push; // towards larger x
};

class EdgePushes : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgePushes, FallWithTheSquareOfTheGap) {
    const EdgeCase& c = GetParam();
    SaverState state;
    giveFrames(state, 30, 40);
    headless::HeadlessSystem system;
    TestWindow window(4050, 450); // CW - D = 4000, CH - D = 400
    addSprite(state, c.x, 200, 0, 1);

    MoveSprite(state, 1, {system, window});

    const Sprite& moved = state.Sprites[1];
    EXPECT_NEAR(moved.DX / moved.DY, c.push, 1e-5);
    EXPECT_NEAR(std::hypot(moved.DX, moved.DY), 1.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Engine, EdgePushes,
                         ::testing::Values(EdgeCase{0, 5.0}, EdgeCase{1, 2.5}, EdgeCase{2, 1.0}, EdgeCase{3, 0.5},
                                           EdgeCase{4000, -5.0}, EdgeCase{3999, -2.5}, EdgeCase{3997, -0.5}));

// The screen grows and shrinks under a running saver: the edges are the window's as it is
// at each step.
TEST(Motion, TheBoundsFollowTheWindowsSize) {
    SaverState state;
    giveFrames(state, 30, 40);
    headless::HeadlessSystem system;
    TestWindow window(200, 150);
    addSprite(state, 100, 60, 1, 0);
    const auto run = [&](std::int32_t steps) {
        float widest = 0;
        for (std::int32_t i = 0; i < steps; ++i) {
            MoveSprite(state, 1, {system, window});
            widest = std::max(widest, state.Sprites[1].X);
        }
        return widest;
    };
    run(500);
    window.setBounds(0, 0, 800, 600);
    EXPECT_GT(run(3000), 200.0f) << "the figure never went into the new area";

    window.setBounds(0, 0, 200, 150);
    run(3000);
    const Sprite& moved = state.Sprites[1];
    EXPECT_LT(moved.X, 200.0f);
    EXPECT_LT(moved.Y, 150.0f);
}

// A window exactly one box wide: the edge pushes cancel and nx can never lie in [0, 0).
TEST(Motion, RefusedAxisKeepsPositionButTakesDirection) {
    for (const Single oldDx : {1.0f, -1.0f}) {
        SaverState state;
        giveFrames(state, 30, 40);
        headless::HeadlessSystem system;
        TestWindow window(50, 450);
        addSprite(state, 0, 200, oldDx, 1);

        MoveSprite(state, 1, {system, window});

        const Sprite& moved = state.Sprites[1];
        EXPECT_EQ(moved.X, 0.0f);
        EXPECT_NEAR(moved.DX, oldDx * 0.70710678, 1e-6);
        EXPECT_NEAR(moved.DY, 0.70710678, 1e-6);
        EXPECT_NEAR(moved.Y, 200.70710678, 1e-4);
    }
}

// Half way down and two pixels of room across (CW - D = 2): the edge pushes cancel across
// and all but cancel down, so the figure steps its old direction, exactly one pixel.
struct BoundaryCase {
    Single oldDx;
    Single x; // afterwards
};

class MoveBoundary : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(MoveBoundary, ZeroIsInsideAndRoomIsOutside) {
    SaverState state;
    giveFrames(state, 30, 40);
    headless::HeadlessSystem system;
    TestWindow window(52, 250);
    addSprite(state, 1, 100, GetParam().oldDx, 0);

    MoveSprite(state, 1, {system, window});

    const Sprite& moved = state.Sprites[1];
    EXPECT_EQ(moved.DX, GetParam().oldDx);
    EXPECT_NEAR(moved.DY, 0.0f, 1e-9);
    EXPECT_EQ(moved.X, GetParam().x);
    EXPECT_EQ(moved.Y, 100.0f);
}

// nx = 0 is taken; nx = CW - D = 2 is refused.
INSTANTIATE_TEST_SUITE_P(Engine, MoveBoundary, ::testing::Values(BoundaryCase{-1, 0}, BoundaryCase{1, 1}));

TEST(Motion, ZeroResultantTakesTwoRandomRealsUnscaled) {
    SaverState state;
    giveFrames(state, 30, 40);
    state.random.seed(12345);
    Random expected = state.random;
    headless::HeadlessSystem system;
    TestWindow window(50, 50); // box fits exactly: every push cancels
    addSprite(state, 0, 0, 0, 0);

    MoveSprite(state, 1, {system, window});

    const Sprite& moved = state.Sprites[1];
    EXPECT_EQ(moved.DX, toSingle(expected.nextReal() - 0.5L));
    EXPECT_EQ(moved.DY, toSingle(expected.nextReal() - 0.5L));
    EXPECT_EQ(state.random.state(), expected.state());
    EXPECT_GE(moved.DX, -0.5f);
    EXPECT_LT(moved.DX, 0.5f);
    EXPECT_EQ(moved.X, 0.0f);
    EXPECT_EQ(moved.Y, 0.0f);
}

TEST(Motion, MaxAndMinSingleFollowTheirTies) {
    EXPECT_EQ(MaxSingle(1.0f, 2.0f), 2.0f);
    EXPECT_EQ(MaxSingle(2.0f, 1.0f), 2.0f);
    EXPECT_EQ(MinSingle(1.0f, 2.0f), 1.0f);
    EXPECT_EQ(MinSingle(2.0f, 1.0f), 1.0f);
    // Equal values: Max answers B, Min answers B; visible on signed zeros.
    EXPECT_TRUE(std::signbit(MaxSingle(0.0f, -0.0f)));
    EXPECT_TRUE(std::signbit(MinSingle(0.0f, -0.0f)));
}

} // namespace
} // namespace morravix::testing
