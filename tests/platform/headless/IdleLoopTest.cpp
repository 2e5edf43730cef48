#include <gtest/gtest.h>

#include <numeric>

#include "tests/platform/headless/TestSaver.h"

namespace morravix::testing {
namespace {

using headless::HeadlessApplication;
using headless::HeadlessSystem;
using headless::InputEvent;

void threeFigures(SaverState& state) {
    state.script.ImageList1.reset(30, 40);
    state.settings.Speed = 10;
    state.settings.MorravixCnt = 3;
    state.settings.DspMode = 1;
}

struct SaverRun {
    HeadlessSystem system;
    HeadlessApplication application{system};
    TestSaver saver{application};

    explicit SaverRun(std::function<void(SaverState&)> setUp) {
        saver.setUp = std::move(setUp);
        application.createSaverForm(saver);
        // A loop that stops waiting spins on a clock that never moves: fail, don't hang.
        application.stopAfterIdleCalls(100000);
    }
    // Runs until the virtual clock reaches `endMs`.
    void runUntil(std::uint32_t endMs) {
        application.beforeIdle = [this, endMs](std::uint64_t) {
            if (system.clock() >= endMs) application.terminate();
        };
        application.run();
    }
};

TEST(IdleLoop, WaitsForTheNextTickWithTheScheduleOfAPollingLoop) {
    SaverRun polling(threeFigures);
    polling.saver.pollEveryMs = true;
    polling.runUntil(1000);
    SaverRun waiting(threeFigures);
    waiting.runUntil(1000);

    // A tick at the first moment more than Speed ms after the last: 11, 22, 33, ...
    ASSERT_FALSE(waiting.saver.tickTimes.empty());
    EXPECT_EQ(waiting.saver.tickTimes, polling.saver.tickTimes);
    for (std::size_t i = 0; i < waiting.saver.tickTimes.size(); ++i) {
        EXPECT_EQ(waiting.saver.tickTimes[i], 11u * (i + 1));
    }
    EXPECT_EQ(waiting.saver.state.SpriteCount, 3);
    for (std::int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(waiting.saver.state.Sprites[i].X, polling.saver.state.Sprites[i].X);
        EXPECT_EQ(waiting.saver.state.Sprites[i].Y, polling.saver.state.Sprites[i].Y);
    }
    EXPECT_EQ(waiting.saver.form->clientSize(), polling.saver.form->clientSize());
    EXPECT_EQ(waiting.application.saverForm()->client(), polling.application.saverForm()->client());

    // Only the very first idle call finds nothing to do; every wait lasts until a tick.
    EXPECT_EQ(waiting.application.idleCalls(), waiting.saver.tickTimes.size() + 1);
    EXPECT_GT(polling.application.idleCalls(), 900u);
    for (const auto& wait : waiting.application.waits()) EXPECT_EQ(wait, std::optional<std::uint32_t>(11));
}

TEST(IdleLoop, InputDuringAWaitIsHandledAndTheTicksStayOnTime) {
    SaverRun waiting(threeFigures);
    waiting.application.postAfter(5, InputEvent::mouseMove());
    waiting.application.postAfter(30, InputEvent::mouseMove());
    waiting.runUntil(100);

    const std::vector<std::uint32_t> expected{11, 22, 33, 44, 55, 66, 77, 88, 99};
    EXPECT_EQ(waiting.saver.tickTimes, expected);
    EXPECT_EQ(std::count(waiting.saver.seen.begin(), waiting.saver.seen.end(), "FormMouseMove"), 2);
    // The wait from 0 ended at 5 for the input; the next one waited the 6 ms left.
    const auto& waits = waiting.application.waits();
    ASSERT_GE(waits.size(), 2u);
    EXPECT_EQ(waits[0], std::optional<std::uint32_t>(11));
    EXPECT_EQ(waits[1], std::optional<std::uint32_t>(6));
}

TEST(IdleLoop, ClockThatJumpsBackTicksByTheDistance) {
    SaverRun waiting(threeFigures);
    bool jumped = false;
    waiting.application.beforeIdle = [&](std::uint64_t) {
        if (!jumped && waiting.system.clock() == 44) {
            jumped = true;
            waiting.system.setClock(20); // 13 ms behind the tick at 33: due at once
        }
        if (waiting.system.clock() >= 60) waiting.application.terminate();
    };
    waiting.application.run();

    const std::vector<std::uint32_t> expected{11, 22, 33, 20, 31, 42, 53};
    EXPECT_EQ(waiting.saver.tickTimes, expected);
}

// A negative Speed ticks at every idle call, but the loop still waits 1 ms in between: a
// hand-edited file never makes the saver spin a core.
TEST(IdleLoop, NegativeSpeedTicksAtEveryIdleCallAfterAOneMsWait) {
    SaverRun run([](SaverState& state) {
        threeFigures(state);
        state.settings.Speed = -3;
    });
    run.system.setClock(1000);
    run.application.beforeIdle = [&](std::uint64_t idleCall) {
        if (idleCall > 40) run.application.terminate();
    };
    run.application.run();

    std::vector<std::uint32_t> expected(40);
    std::iota(expected.begin(), expected.end(), 1000u);
    EXPECT_EQ(run.saver.tickTimes, expected);
    EXPECT_EQ(run.application.waits(), std::vector<std::optional<std::uint32_t>>(40, 1u));
    EXPECT_EQ(run.saver.state.SpriteCount, 3);
}

TEST(IdleLoop, NoIdleHandlerAndNoInputEndsTheRunInsteadOfHanging) {
    HeadlessSystem system;
    HeadlessApplication application(system);
    TestSaver saver(application);
    saver.failCreate = true;
    application.createSaverForm(saver);

    application.run();

    EXPECT_TRUE(application.endedWaitingForever());
    ASSERT_EQ(application.waits().size(), 1u);
    EXPECT_EQ(application.waits()[0], std::nullopt);
    EXPECT_TRUE(application.saverFormDestroyed());
}

} // namespace
} // namespace morravix::testing
