// What the X11 and Wayland applications share, on no display: when a signal ends the
// process and when it ends the loop, and the system's notices reaching the saver window.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "platform/qt/QtUi.h"
#include "tests/platform/qt/DisplaylessHost.h"

namespace morravix::qt {
namespace {

class NoEvents final : public SaverFormEvents {
public:
    void SetCreationParams(CreationParams&) override {}
    void FormCreate(SaverForm&) override {}
    void FormPaint(Canvas&) override {}
    void FormKeyDown() override {}
    void FormMouseMove() override {}
    void FormClick() override {}
    void FormCloseQuery(bool&) override {}
    bool HandleSysCommand(std::uint32_t) override { return false; }
    void FormDestroy() override {}
};

constexpr int kLoopEnded = 3;
constexpr int kSignalMissed = 4;

// Raises SIGTERM with or without a saver window made; the loop's answer is the exit code,
// unless the signal ended the process first.
[[noreturn]] void raiseTerminate(bool saverMade) {
    QtUi qt;
    DisplaylessSystem system(qt, {"morravix", "/s"});
    DisplaylessApplication application(system, qt);
    NoEvents events;
    if (saverMade) application.createSaverForm(events);
    std::raise(SIGTERM);
    const bool taken = application.processOneMessage() && application.terminated();
    std::_Exit(taken ? kLoopEnded : kSignalMissed);
}

TEST(QtHostedApplicationTest, BeforeTheSaverWindowASignalEndsTheProcessAtOnce) {
    EXPECT_EXIT(raiseTerminate(false), ::testing::ExitedWithCode(0), "");
}

TEST(QtHostedApplicationTest, OnceTheSaverWindowIsMadeASignalEndsTheLoop) {
    // The saver has things to give back by then: its forms' destruction must run.
    EXPECT_EXIT(raiseTerminate(true), ::testing::ExitedWithCode(kLoopEnded), "");
}

TEST(QtHostedApplicationTest, TheCursorCountAndTheEndReachTheSaverWindow) {
    QtUi qt;
    DisplaylessSystem system(qt, {"morravix", "/s"});
    DisplaylessApplication application(system, qt);
    NoEvents events;
    SaverForm& made = application.createSaverForm(events);
    ASSERT_EQ(&made, application.recordingSaver());
    RecordingSaverForm& saver = *application.recordingSaver();
    system.showCursor(false);
    EXPECT_TRUE(saver.cursorHidden);
    system.showCursor(false);
    system.showCursor(true);
    EXPECT_TRUE(saver.cursorHidden) << "the count is still below zero";
    system.showCursor(true);
    EXPECT_FALSE(saver.cursorHidden);
    application.terminate();
    application.run();
    EXPECT_EQ(saver.destroyed, 1);
}

} // namespace
} // namespace morravix::qt
