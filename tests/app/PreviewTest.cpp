// The preview: a child of the host's window, fitted to it, with no stop condition, the
// cursor left alone, and an end when the host's window goes away.
#include <gtest/gtest.h>

#include "tests/support/SaverProgram.h"

namespace morravix::testing {
namespace {

using headless::InputEvent;

// Runs the saver inside a window owned by another program, given either as a handle after "/p" or
// as a window lent through the system. Tests queue input or install a beforeIdle hook first and
// then run the program, which ends when the host closes or destroys the window, or else at the
// harness's idle bound. This settings text turns every stop on, so a run that reaches the bound
// shows the stops were ignored.
constexpr const char* kAllStopsOn = "[Morravix]\nStopOnKey=1\nStopOnMouseMove=1\nStopOnMouseClick=1\n";

class PreviewTest : public ::testing::Test {
protected:
    // The host's handle is passed as decimal text, the form the "/p" switch converts.
    int runPreview() { return program.run("morravix.scr /p " + std::to_string(host)); }

    SaverProgram program;
    // Must stay declared after program, since members are initialised in that order and the window
    // is made by program.app. Its rectangle is 152 wide and 112 high.
    NativeHandle host = program.app.createHostWindow({300, 200, 452, 312});
};

TEST_F(PreviewTest, NoInputEndsItAndTheSettingsFileKeepsItsStops) {
    const std::string settings = program.writeSettings(kAllStopsOn);
    program.app.post(InputEvent::key());
    for (int i = 0; i < 15; ++i) program.app.post(InputEvent::mouseMove());
    program.app.post(InputEvent::click());

    EXPECT_EQ(runPreview(), 0);
    EXPECT_FALSE(program.saverClosed());
    // Reaching the bound exactly means that none of the queued keys, moves or clicks ended the run
    // early.
    EXPECT_EQ(program.app.idleCalls(), SaverProgram::kIdleBound);
    // The stops are dropped for this run only; the file must keep its text unchanged.
    EXPECT_EQ(readFile(settings), kAllStopsOn);
}

TEST_F(PreviewTest, IsAChildFittedToTheHostWindow) {
    EXPECT_EQ(runPreview(), 0);
    const headless::HeadlessSaverForm* form = program.app.saverForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->creationParams().parent, host);
    // Masking with both bits checks two things at once: the child style is set and the popup style
    // is not.
    EXPECT_EQ(form->creationParams().style & (kWsChild | kWsPopup), kWsChild);
    // 452 - 300 = 152 and 312 - 200 = 112. The origin is 0, 0 because a child is placed relative
    // to its parent, not to the screen.
    EXPECT_EQ(form->bounds(), (Rect{0, 0, 152, 112}));
    // Order counts: the application window is hidden first, then the host window is shown.
    const std::vector<std::pair<NativeHandle, bool>> shown{{program.app.applicationWindow(), false}, {host, true}};
    EXPECT_EQ(program.app.showWindowCalls(), shown);
    // The snapshot is of the whole screen all the same.
    EXPECT_EQ(program.system.snapshotCount(), 1);
}

TEST_F(PreviewTest, LeavesTheCursorAloneAndBracketsTheSaverRunningState) {
    program.writeSettings(kAllStopsOn);
    EXPECT_EQ(runPreview(), 0);
    EXPECT_TRUE(program.system.cursorHistory().empty());
    EXPECT_EQ(program.system.screenSaverRunningHistory(), (std::vector<bool>{true, false}));
}

TEST_F(PreviewTest, EndsWithZeroWhenTheHostWindowGoesAway) {
    program.app.beforeIdle = [&](std::uint64_t idleCall) {
        // The hook runs before the fifth idle call, and the message it posts ends the loop before
        // that call is counted, which is why four are expected below.
        if (idleCall == 5) program.app.post(InputEvent::hostDestroyed(host));
    };
    EXPECT_EQ(runPreview(), 0);
    EXPECT_EQ(program.app.idleCalls(), 4u);
    EXPECT_TRUE(program.app.saverFormDestroyed());
    EXPECT_EQ(program.system.screenSaverRunningHistory(), (std::vector<bool>{true, false}));
}

TEST_F(PreviewTest, TheHostsCloseMessageIsGrantedWithoutAskingForAPassword) {
    // Password use is switched on, so a close query that consulted the registry would leave a read
    // behind. The full-screen saver does read this value.
    program.system.setRegistryValue("Control Panel\\desktop", "ScreenSaveUsePassword", {RegistryStatus::Found, 1});
    program.app.post(InputEvent::close());
    EXPECT_EQ(runPreview(), 0);
    EXPECT_TRUE(program.saverClosed());
    EXPECT_TRUE(program.system.registryReads().empty());
}

} // namespace
} // namespace morravix::testing

namespace morravix::testing {
namespace {

// A window lent by a host (xscreensaver's) is run like a preview, whatever the saver's switch
// (no switch at all opens the settings, as everywhere), and its saver window is disabled:
// the host hears every move, click and key.
TEST(LentWindow, IsADisabledChildWithoutStopsWhateverTheSaverSwitch) {
    // None of these command lines carries a handle; the lent window alone must decide that the
    // saver runs as a child.
    for (const std::string switches : {"/s", "-root", "--root"}) {
        // Names the switch in any failure message, since the same checks run for each one.
        SCOPED_TRACE("switches: " + switches);
        SaverProgram program;
        const NativeHandle lent = program.app.createHostWindow({0, 0, 320, 200});
        program.system.setLentWindow(lent);
        program.system.setRegistryValue("Control Panel\\desktop", "ScreenSaveUsePassword", {RegistryStatus::Found, 1});
        const std::string settings = program.writeSettings(kAllStopsOn);
        program.app.post(InputEvent::key());
        for (int i = 0; i < 15; ++i) program.app.post(InputEvent::mouseMove());
        program.app.post(InputEvent::click());

        EXPECT_EQ(program.run("morravix " + switches), 0);
        const headless::HeadlessSaverForm* form = program.app.saverForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->creationParams().parent, lent);
        // Unlike the "/p" child, this one must also carry the disabled style, so that input goes
        // to the host's window.
        EXPECT_EQ(form->creationParams().style & (kWsChild | kWsPopup | kWsDisabled), kWsChild | kWsDisabled);
        EXPECT_EQ(form->bounds(), (Rect{0, 0, 320, 200}));
        EXPECT_FALSE(program.saverClosed());
        EXPECT_EQ(program.app.idleCalls(), SaverProgram::kIdleBound);
        EXPECT_TRUE(program.system.cursorHistory().empty());
        EXPECT_TRUE(program.system.registryReads().empty());
        EXPECT_EQ(readFile(settings), kAllStopsOn);
    }
}

// Two separate programs: the settings switch still opens the dialog despite the lent window, and a
// full-screen saver already running still prevents the saver from starting.
TEST(LentWindow, OtherModesKeepTheirWindowsAndAFullScreenSaverStillRefusesIt) {
    SaverProgram settingsRun;
    settingsRun.system.setLentWindow(settingsRun.app.createHostWindow({0, 0, 320, 200}));
    // Queued before the run so that the dialog gets a message to close on.
    settingsRun.app.post(InputEvent::close());
    EXPECT_EQ(settingsRun.run("morravix /c"), 0);
    EXPECT_EQ(settingsRun.app.saverForm(), nullptr);
    EXPECT_NE(settingsRun.app.dialogForm(), nullptr);

    SaverProgram besideSaver;
    besideSaver.system.setLentWindow(besideSaver.app.createHostWindow({0, 0, 320, 200}));
    besideSaver.system.setFullScreenSaverExists(true);
    EXPECT_EQ(besideSaver.run("morravix -root"), 0);
    EXPECT_EQ(besideSaver.app.saverForm(), nullptr);
}

// Zero converts as a number, so unlike "/p x" the run ends with 0 rather than 1, but no saver
// window is made and the saver-running state is never set.
TEST(PreviewOfHandleZero, EndsAtOnceWithZeroAndMakesNoWindow) {
    SaverProgram program;
    EXPECT_EQ(program.run("morravix.scr /p 0"), 0);
    EXPECT_EQ(program.app.saverForm(), nullptr);
    EXPECT_TRUE(program.system.screenSaverRunningHistory().empty());
    EXPECT_TRUE(program.system.cursorHistory().empty());
}

} // namespace
} // namespace morravix::testing
