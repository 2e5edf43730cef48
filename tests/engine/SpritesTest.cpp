/*
 * Checks how SpawnSprite places a new figure and how AdvanceStep takes a figure through its
 * script. The spawn tests predict the outcome with a second Random that starts from the same state
 * and repeats the expected draws, so the order and number of draws are part of what they pin down.
 * The step tests set a figure's Step and LastTick by hand and vary only the clock and the script's
 * length. Figures count from 1 in Sprites, so a spawn next to one existing figure lands in
 * Sprites[2].
 */
#include <cmath>

#include "tests/engine/EngineFixture.h"

namespace morravix::testing {
namespace {

constexpr Extended kTwoPi = 6.283185307179586476925286766559005768L;

struct Candidate {
    std::int32_t x, y;
};

// The place SpawnSprite will draw next, from a copy of the generator.
Candidate nextCandidate(const SaverState& state, Size client, std::int32_t d) {
    // Drawing from a copy leaves the state's own generator where it was, so the spawn that follows
    // gets the same two numbers. The x draw has to come first; swapping the two would predict
    // another place.
    Random copy = state.random;
    const std::int32_t x = copy.nextInt(client.width - d);
    return {x, copy.nextInt(client.height - d)};
}

struct DistanceCase {
    const char* name;
    // Subtracted from the predicted place, so a positive offset puts the existing figure to the
    // left of or above the new one.
    Single offsetX, offsetY; // existing figure = candidate - offset
    bool accepted;
};

class SpawnDistance : public ::testing::TestWithParam<DistanceCase> {};

// Frames 30 x 40: W * W + H * H = 2500.
TEST_P(SpawnDistance, AcceptsOnlyBeyondTheDiagonalAndWithinTheSearchStart) {
    const DistanceCase& c = GetParam();
    SaverState state;
    giveFrames(state, 30, 40);
    state.settings.MorravixCnt = 5;
    state.random.seed(777);
    headless::HeadlessSystem system;
    system.setClock(4242);
    TestWindow window(1920, 1080);
    // Has to run after the seed is set and before the spawn uses up the draws. With d = 50 the
    // bounds are 1870 across and 1030 down.
    const Candidate candidate = nextCandidate(state, window.clientSize(), 50);
    // Kept by value, not by reference, so that the checks below can tell whether the spawn altered
    // the figure already there.
    const Sprite existing = addSprite(state, toSingle(candidate.x - c.offsetX), toSingle(candidate.y - c.offsetY));

    SpawnSprite(state, {system, window});

    ASSERT_EQ(state.SpriteCount, c.accepted ? 2 : 1);
    EXPECT_EQ(state.Sprites[1].X, existing.X);
    EXPECT_EQ(state.Sprites[1].Y, existing.Y);
    if (c.accepted) {
        EXPECT_EQ(state.Sprites[2].X, static_cast<Single>(candidate.x));
        EXPECT_EQ(state.Sprites[2].Y, static_cast<Single>(candidate.y));
        EXPECT_EQ(state.Sprites[2].LastTick, 4242u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engine, SpawnDistance,
    ::testing::Values(DistanceCase{"ExactlyTheDiagonalSquared", 50, 0, false},
                      DistanceCase{"OneMore", 50, 1, true},
                      DistanceCase{"SamePlace", 0, 0, false},
                      DistanceCase{"HalfRoundsToEvenBelow", 50.5f, 0, false},
                      DistanceCase{"HalfRoundsToEvenAbove", 51.5f, 0, true},
                      DistanceCase{"NegativeHalfRoundsToEven", -49.5f, 0.5f, false},
                      DistanceCase{"JustInsideTheSearchStart", 999, 0, true},
                      DistanceCase{"AtTheSearchStartOrFarther", 1000, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Spawn, DrawsPlaceThenAngleThenStepFromTheGenerator) {
    SaverState state;
    giveFrames(state, 30, 40, 7);
    state.settings.MorravixCnt = 5;
    headless::HeadlessSystem system;
    system.setClock(99);
    TestWindow window(427, 273);

    Random expected; // the fixed start state
    const std::int32_t cx = expected.nextInt(427 - 50);
    const std::int32_t cy = expected.nextInt(273 - 50);
    // The angle is rounded to Single before the cosine and sine are taken from it. The checks
    // below compare exactly, so working from the unrounded angle could miss in the last bits.
    const Single angle = toSingle(expected.nextReal() * kTwoPi);
    const std::int32_t step = expected.nextInt(7) + 1;

    SpawnSprite(state, {system, window});

    ASSERT_EQ(state.SpriteCount, 1);
    const Sprite& added = state.Sprites[1];
    EXPECT_EQ(added.X, static_cast<Single>(cx));
    EXPECT_EQ(added.Y, static_cast<Single>(cy));
    EXPECT_EQ(added.DX, toSingle(std::cos(static_cast<Extended>(angle))));
    EXPECT_EQ(added.DY, toSingle(std::sin(static_cast<Extended>(angle))));
    EXPECT_EQ(added.Step, step);
    EXPECT_EQ(added.LastTick, 99u);
    // Equal states show that the spawn made these four draws and no further one.
    EXPECT_EQ(state.random.state(), expected.state());
}

// The first spawn happens before any seeding, so both runs start from the same fixed state and
// must agree on it. Only the second figure may depend on the seed.
TEST(Spawn, FirstFigureIsTheSameWhateverTheLaterSeed) {
    Sprite first[2];
    Sprite second[2];
    for (int run = 0; run < 2; ++run) {
        SaverState state;
        giveFrames(state, 30, 40, 3);
        state.settings.MorravixCnt = 2;
        headless::HeadlessSystem system;
        TestWindow window(1920, 1080);
        SpawnSprite(state, {system, window});
        state.random.seed(run == 0 ? 1u : 2u);
        // A candidate too close to or too far from the first figure adds nothing, so the second
        // one may take several attempts.
        for (int attempt = 0; attempt < 20 && state.SpriteCount < 2; ++attempt) SpawnSprite(state, {system, window});
        ASSERT_EQ(state.SpriteCount, 2);
        first[run] = state.Sprites[1];
        second[run] = state.Sprites[2];
    }
    EXPECT_EQ(first[0].X, first[1].X);
    EXPECT_EQ(first[0].Y, first[1].Y);
    EXPECT_EQ(first[0].DX, first[1].DX);
    EXPECT_EQ(first[0].Step, first[1].Step);
    EXPECT_FALSE(second[0].X == second[1].X && second[0].Y == second[1].Y);
}

// Without giveFrames the script has no entries, so there is no range to draw a step from. The
// state comparison at the end would fail if a fourth number were drawn.
TEST(Spawn, EmptyScriptGivesStepOneAndDrawsNoStep) {
    SaverState state;
    state.settings.MorravixCnt = 1;
    headless::HeadlessSystem system;
    TestWindow window(427, 273);
    Random expected;
    expected.nextInt(427 - 91); // 64 x 64: d = round(90.5) = 91
    expected.nextInt(273 - 91);
    expected.nextReal();

    SpawnSprite(state, {system, window});

    ASSERT_EQ(state.SpriteCount, 1);
    EXPECT_EQ(state.Sprites[1].Step, 1);
    EXPECT_EQ(state.random.state(), expected.state());
}

struct RefusalCase {
    const char* name;
    std::int32_t width, height;
    std::int32_t morravixCnt;
    std::int32_t existing;
};

class SpawnRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Refusal has to come before the first draw: the generator must still be in its start state, 0. A
// draw made and then thrown away would shift the place of every later figure.
TEST_P(SpawnRefusal, AddsNothingAndDrawsNothing) {
    const RefusalCase& c = GetParam();
    SaverState state;
    giveFrames(state, 30, 40);
    state.settings.MorravixCnt = c.morravixCnt;
    for (std::int32_t i = 0; i < c.existing; ++i) addSprite(state, 0, 0);
    headless::HeadlessSystem system;
    TestWindow window(c.width, c.height);

    SpawnSprite(state, {system, window});

    EXPECT_EQ(state.SpriteCount, c.existing);
    EXPECT_EQ(state.random.state(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Engine, SpawnRefusal,
                         ::testing::Values(RefusalCase{"LowerThanTheDiagonal", 400, 49, 5, 0},
                                           RefusalCase{"NarrowerThanTheBox", 49, 400, 5, 0},
                                           RefusalCase{"EnoughFigures", 400, 400, 3, 3},
                                           RefusalCase{"TableFullWhateverTheSettings", 4000, 4000, 60, kMaxSprites}),
                         [](const auto& info) { return std::string(info.param.name); });

// The smallest window that still takes a figure: 50 - 50 leaves a range of 0 on both axes, which
// must give position 0. One pixel less on either axis is refused, as the cases above show.
TEST(Spawn, WindowExactlyAsHighAsTheDiagonalPlacesAtTop) {
    SaverState state;
    giveFrames(state, 30, 40);
    state.settings.MorravixCnt = 1;
    headless::HeadlessSystem system;
    TestWindow window(50, 50); // both bounds 0

    SpawnSprite(state, {system, window});

    ASSERT_EQ(state.SpriteCount, 1);
    EXPECT_EQ(state.Sprites[1].X, 0.0f);
    EXPECT_EQ(state.Sprites[1].Y, 0.0f);
}

struct StepCase {
    const char* name;
    std::uint32_t lastTick, now;
    std::int32_t step, scriptCount;
    bool advanced;
    std::int32_t stepAfter;
};

class StepCases : public ::testing::TestWithParam<StepCase> {};

// Every entry lasts 100 ms.
TEST_P(StepCases, LeavesAnEntryOnlyAfterItsDuration) {
    const StepCase& c = GetParam();
    SaverState state;
    giveFrames(state, 30, 40, c.scriptCount, 100);
    // A reference into the state, so the checks after the call see what AdvanceStep wrote.
    Sprite& sprite = addSprite(state, 0, 0);
    sprite.Step = c.step;
    sprite.LastTick = c.lastTick;
    headless::HeadlessSystem system;
    system.setClock(c.now);
    TestWindow window(640, 480);

    EXPECT_EQ(AdvanceStep(state, 1, {system, window}), c.advanced);

    EXPECT_EQ(sprite.Step, c.stepAfter);
    // An advance stores the current clock, not the old time plus the duration. At 5101 the entry
    // due after 5100 gets 5101, so lateness is not made up in the next entry.
    EXPECT_EQ(sprite.LastTick, c.advanced ? c.now : c.lastTick);
}

// Read as signed 32-bit numbers, 0xFFFFFFC0 is -64 and 0x24 is 36: exactly 100 ms apart, so the
// figure stays, and 0x25 makes it 101. A clock that went backwards, even by 1 ms, advances at
// once. So does the passage from 0x7FFFFFF0 to 0x80000000, where only 16 ms went by but the signed
// reading drops from a large positive to a large negative number.
INSTANTIATE_TEST_SUITE_P(
    Engine, StepCases,
    ::testing::Values(StepCase{"AtDurationStays", 5000, 5100, 2, 3, false, 2},
                      StepCase{"OneLaterAdvances", 5000, 5101, 2, 3, true, 3},
                      StepCase{"LastBackToFirst", 5000, 5101, 3, 3, true, 1},
                      StepCase{"SingleEntryOnlyTimeChanges", 5000, 5101, 1, 1, true, 1},
                      StepCase{"ClockBehindAdvancesAtOnce", 5000, 4999, 1, 3, true, 2},
                      StepCase{"WrapAt2To32AtDuration", 0xFFFFFFC0u, 0x24u, 1, 3, false, 1},
                      StepCase{"WrapAt2To32OneLater", 0xFFFFFFC0u, 0x25u, 1, 3, true, 2},
                      StepCase{"Passing2To31AdvancesAtOnce", 0x7FFFFFF0u, 0x80000000u, 1, 3, true, 2},
                      StepCase{"EmptyScriptNeverAdvances", 5000, 9000, 1, 0, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morravix::testing
