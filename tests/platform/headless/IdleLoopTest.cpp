#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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
        // A desktop of a different colour at every pixel: a square left where it was shows.
        Bitmap desktop(640, 480);
        for (std::int32_t y = 0; y < 480; ++y) {
            for (std::int32_t x = 0; x < 640; ++x) desktop.setPixel(x, y, static_cast<Pixel>(y * 640 + x + 1));
        }
        system.setScreen(std::move(desktop));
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

// What the window shows and where the figures are after a tick.
struct AfterTick {
    Bitmap shown;
    std::vector<std::pair<Single, Single>> places;
};
AfterTick afterTick(SaverRun& run) {
    AfterTick after{run.application.saverForm()->client(), {}};
    for (std::int32_t i = 1; i <= run.saver.state.SpriteCount; ++i) {
        after.places.emplace_back(run.saver.state.Sprites[i].X, run.saver.state.Sprites[i].Y);
    }
    return after;
}

// Paced by a 60 Hz display, the loop wakes at most once in 17 ms and runs the ticks that
// fell due meanwhile at their own times: the same ticks and motion as a loop that wakes for
// each, and after each wake the window shows what that one showed after the same tick,
// though in Type-A a tick followed by another in the same wake puts no squares.
TEST(IdleLoop, PacedByTheDisplayTheTicksAndWhatTheWindowShowsStayTheSame) {
    struct Case {
        std::int32_t mode, speed, figures;
    };
    for (const Case& run : {Case{0, 10, 3}, Case{1, 10, 3}, Case{0, 0, 12}, Case{1, 0, 12}}) {
        SCOPED_TRACE(::testing::Message() << (run.mode == 0 ? "Type-A" : "Type-B") << " Speed " << run.speed);
        const auto setUp = [run](SaverState& state) {
            threeFigures(state);
            state.settings.DspMode = run.mode;
            state.settings.Speed = run.speed;
            state.settings.MorravixCnt = run.figures;
        };
        constexpr std::uint32_t kEndMs = 400;
        SaverRun each(setUp);
        std::map<std::uint32_t, AfterTick> afterEachTick;
        each.application.beforeIdle = [&](std::uint64_t) {
            afterEachTick[each.saver.state.LastTickTime] = afterTick(each);
            if (each.system.clock() >= kEndMs + 50) each.application.terminate();
        };
        each.application.run();

        SaverRun paced(setUp);
        paced.application.setRefreshPeriodUs(16667);
        std::vector<std::uint32_t> wakes;
        paced.application.beforeIdle = [&](std::uint64_t) {
            wakes.push_back(paced.system.clock());
            const auto expected = afterEachTick.find(paced.saver.state.LastTickTime);
            ASSERT_NE(expected, afterEachTick.end());
            const AfterTick seen = afterTick(paced);
            EXPECT_TRUE(seen.shown == expected->second.shown) << "at " << wakes.back();
            EXPECT_EQ(seen.places, expected->second.places) << "at " << wakes.back();
            EXPECT_FALSE(paced.saver.state.squaresLeft);
            if (paced.system.clock() >= kEndMs) paced.application.terminate();
        };
        paced.application.run();

        const std::vector<std::uint32_t>& ticks = paced.saver.tickTimes;
        ASSERT_LE(ticks.size(), each.saver.tickTimes.size());
        EXPECT_TRUE(std::equal(ticks.begin(), ticks.end(), each.saver.tickTimes.begin()));
        for (std::size_t i = 1; i < wakes.size(); ++i) EXPECT_GE(wakes[i] - wakes[i - 1], 17u);
        // A tick in Speed + 1 ms, one wake in 17 ms at most.
        const auto period = static_cast<std::uint32_t>(run.speed + 1);
        EXPECT_GE(ticks.size(), (kEndMs - 17) / period);
        EXPECT_LE(wakes.size(), kEndMs / 17 + 2);
        EXPECT_EQ(each.saver.ticksLeavingSquares, 0);
        if (run.mode == 0) {
            EXPECT_GT(paced.saver.ticksLeavingSquares, 0);
        } else {
            EXPECT_EQ(paced.saver.ticksLeavingSquares, 0);
        }
    }
}

// Ticks more than two refresh periods late (the machine stalled) are not made up: the next
// one runs at the present, as when the loop woke for each.
TEST(IdleLoop, PacedLoopGoesOnFromThePresentAfterAStall) {
    SaverRun paced(threeFigures);
    paced.application.setRefreshPeriodUs(16667);
    bool stalled = false;
    paced.application.beforeIdle = [&](std::uint64_t) {
        if (!stalled && paced.system.clock() >= 100) {
            stalled = true;
            paced.system.advanceClock(500);
        }
        if (paced.system.clock() >= 700) paced.application.terminate();
    };
    paced.application.run();

    const auto& ticks = paced.saver.tickTimes;
    const auto first = std::find_if(ticks.begin(), ticks.end(), [](std::uint32_t t) { return t > 100; });
    ASSERT_NE(first, ticks.end());
    EXPECT_GE(*first, 600u);
    for (auto tick = first + 1; tick != ticks.end(); ++tick) EXPECT_EQ(*tick - *(tick - 1), 11u);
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
