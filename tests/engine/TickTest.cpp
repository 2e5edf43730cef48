/*
 * Drives AppIdle with a hand-set clock and checks when it ticks, how long it asks to sleep and
 * what a tick does to the figures and the window. A tick moves and draws the figures present, then
 * may add one, until the wanted number or the table's size is reached. The last tests repeat such
 * ticks to compare whole runs and to fill the table.
 */
#include <limits>

#include "tests/engine/EngineFixture.h"

namespace morravix::testing {
namespace {

struct TickCase {
    const char* name;
    std::int32_t speed;
    std::uint32_t lastTickTime, now;
    bool ticks;
    // The expected wait, given whether or not the call ticked.
    std::uint32_t wakeAfterMs;
};

class TickCases : public ::testing::TestWithParam<TickCase> {};

TEST_P(TickCases, TicksOnlyWhenMoreThanSpeedHasPassed) {
    const TickCase& c = GetParam();
    SaverState state;
    giveFrames(state, 3, 4);
    state.settings.Speed = c.speed;
    // One figure is wanted and one is there, so a tick adds none and the checks concern this
    // figure alone.
    state.settings.MorravixCnt = 1;
    state.LastTickTime = c.lastTickTime;
    addSprite(state, 100, 100, 1, 0);
    headless::HeadlessSystem system;
    system.setClock(c.now);
    TestWindow window(427, 273);
    IdleCall call;

    AppIdle(state, {system, window}, call);

    EXPECT_FALSE(call.done);
    EXPECT_EQ(call.wakeAfterMs, c.wakeAfterMs);
    EXPECT_EQ(state.LastTickTime, c.ticks ? c.now : c.lastTickTime);
    // A tick moves the figure and draws it.
    EXPECT_EQ(state.Sprites[1].X != 100.0f, c.ticks);
    // The box is 5 pixels wide (3 x 4 frames), so this point lies inside it both at 100 and after
    // a step of about one pixel.
    EXPECT_EQ(window.client().pixel(103, 103) != kUntouched, c.ticks);
}

// Speed + 1 no longer fits in a signed 32-bit number here; the wait must still come out as
// 0x80000000.
constexpr std::int32_t kMaxSpeed = std::numeric_limits<std::int32_t>::max();

// The wait lasts until the last tick + Speed + 1: at 1004 that is 1011 - 1004 = 7. At 990, ten
// behind, it is 21, while at 989 the gap of 11 itself exceeds Speed and ticks. After a tick the
// wait is Speed + 1, but at least 1, which is what the negative speeds get.
INSTANTIATE_TEST_SUITE_P(
    Engine, TickCases,
    ::testing::Values(TickCase{"ExactlySpeedWaitsOneMore", 10, 1000, 1010, false, 1},
                      TickCase{"SpeedPlusOneTicks", 10, 1000, 1011, true, 11},
                      TickCase{"PartWayWaitsTheRest", 10, 1000, 1004, false, 7},
                      TickCase{"FirstIdleCallTicks", 10, 0, 11, true, 11},
                      TickCase{"FirstIdleCallTooEarly", 10, 0, 10, false, 1},
                      TickCase{"ClockBackBeyondSpeedTicks", 10, 1000, 989, true, 11},
                      TickCase{"ClockBackWithinSpeedWaitsUntilDueAhead", 10, 1000, 990, false, 21},
                      TickCase{"DifferenceAcrossTheWrap", 10, 0xFFFFFFFCu, 7, true, 11},
                      TickCase{"NegativeSpeedTicksEveryCallAndWaitsOneMs", -5, 1000, 1000, true, 1},
                      TickCase{"LowestSpeedWaitsOneMs", std::numeric_limits<std::int32_t>::min(), 1000, 1000, true, 1},
                      TickCase{"ZeroSpeedWaitsOneMs", 0, 1000, 1000, false, 1},
                      TickCase{"HugeSpeedWaitsHalfTheClock", kMaxSpeed, 1000, 1000, false, 0x80000000u},
                      TickCase{"HugeSpeedTicksAtHalfTheClock", kMaxSpeed, 0, 0x80000000u, true, 0x80000000u}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tick, DrawsEveryFigureThenAddsOne) {
    SaverState state;
    giveFrames(state, 3, 4);
    state.settings.Speed = 10;
    state.settings.MorravixCnt = 3;
    addSprite(state, 20, 20, 1, 0);
    addSprite(state, 200, 150, 0, 1);
    headless::HeadlessSystem system;
    system.setClock(500);
    TestWindow window(427, 273);
    IdleCall call;

    AppIdle(state, {system, window}, call);

    EXPECT_EQ(state.SpriteCount, 3);
    // Each point is about where the figure's corner lands after one step along its direction.
    EXPECT_NE(window.client().pixel(21, 20), kUntouched);
    EXPECT_NE(window.client().pixel(200, 151), kUntouched);
}

// Two savers in one process, ticking in turn, each run exactly as it would alone.
TEST(Tick, TwoInstancesShareNothing) {
    struct Instance {
        SaverState state;
        headless::HeadlessSystem system;
        TestWindow window{427, 273};
        Instance(std::int32_t dspMode, std::int32_t frameWidth, std::int32_t frameHeight) {
            // Entries last 25 ms, so at 11 ms a tick an entry has run out by the third tick, and
            // the 60 ticks go through the script repeatedly.
            giveFrames(state, frameWidth, frameHeight, 3, 25);
            state.settings.Speed = 10;
            state.settings.MorravixCnt = 4;
            state.settings.DspMode = dspMode;
            state.DesktopImage = positionedDesktop(427, 273);
        }
        void tick() {
            // One more than Speed, the least that makes the call below tick.
            system.advanceClock(11);
            IdleCall call;
            AppIdle(state, {system, window}, call);
        }
    };
    // The reference run finishes before the other two instances exist. A generator or buffer held
    // in common would already be changed when they start.
    Instance alone(0, 30, 40);
    for (int i = 0; i < 60; ++i) alone.tick();

    Instance first(0, 30, 40);
    Instance second(1, 3, 4); // another mode and frame size, so shared buffers would show
    for (int i = 0; i < 60; ++i) {
        first.tick();
        second.tick();
    }

    EXPECT_EQ(first.window.client(), alone.window.client());
    // Stops here on a mismatch, since the loop below indexes both tables by one count.
    ASSERT_EQ(first.state.SpriteCount, alone.state.SpriteCount);
    for (std::int32_t i = 1; i <= alone.state.SpriteCount; ++i) {
        EXPECT_EQ(first.state.Sprites[i].X, alone.state.Sprites[i].X);
        EXPECT_EQ(first.state.Sprites[i].Step, alone.state.Sprites[i].Step);
    }
}

TEST(Tick, MoreFiguresWantedThanTheTableHoldsStopsAtTheTable) {
    SaverState state;
    giveFrames(state, 3, 4);
    state.settings.MorravixCnt = 1000;
    headless::HeadlessSystem system;
    TestWindow window(1500, 1500);
    // Far more calls than figures are needed, because a call whose candidate is too near another
    // figure adds none.
    for (std::uint32_t tick = 1; tick <= 400; ++tick) {
        system.setClock(tick * 2);
        IdleCall call;
        AppIdle(state, {system, window}, call);
    }
    EXPECT_EQ(state.SpriteCount, kMaxSprites);
}

} // namespace
} // namespace morravix::testing
