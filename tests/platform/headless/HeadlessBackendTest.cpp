/*
 * Drives the headless platform directly, so that tests built on it can rely on its windows,
 * virtual clock and records. Each form test builds a HeadlessSystem, a HeadlessApplication on it
 * and a TestSaver, and sets the saver's hooks before createSaverForm(), which already runs
 * SetCreationParams and FormCreate. Input is posted before run(), and the checks come after it,
 * because the application still answers for a form that has been destroyed. The handler names
 * collected in saver.seen prove both which handlers ran and in what order. The HeadlessSystem
 * tests need no application: they script the system's answers, make the calls and compare the
 * recorded history.
 */
#include <gtest/gtest.h>

#include "tests/platform/headless/TestSaver.h"

namespace morravix::testing {
namespace {

using headless::FakeLibrary;
using headless::HeadlessApplication;
using headless::HeadlessSystem;
using headless::InputEvent;
using headless::LibraryEventKind;
using headless::MouseButton;

// Gives each row its own colour, so a shifted or missing row shows in a comparison: row 0 is 0,
// row 1 is 0x010203, row 2 is 0x020406. Up to row 254 (0xFFFEFA) the product stays within 24 bits.
Bitmap stripes(std::int32_t width, std::int32_t height) {
    Bitmap screen(width, height);
    for (std::int32_t y = 0; y < height; ++y) screen.fillRect({0, y, width, y + 1}, static_cast<Pixel>(y * 0x010203));
    return screen;
}

TEST(HeadlessSaverForm, MadeHiddenAtTheDesignSizeThenShownOverTheScreen) {
    HeadlessSystem system;
    system.setScreen(stripes(320, 200));
    HeadlessApplication application(system);
    TestSaver saver(application);
    CreationParams seenParams;
    // Copies the parameters as the application offers them, before a saver has changed anything,
    // so the checks below see the defaults.
    saver.adjustParams = [&](CreationParams& params) { seenParams = params; };
    saver.setUp = [](SaverState& state) { state.settings.DspMode = 1; };

    SaverForm& form = application.createSaverForm(saver);
    EXPECT_EQ(seenParams.style & kWsPopup, kWsPopup);
    EXPECT_EQ(seenParams.parent, application.applicationWindow());
    // TestSaver takes this size inside FormCreate. It differs from the screen's 320 x 200 on
    // purpose: the form grows to the screen only when it is shown.
    EXPECT_EQ(saver.clientSizeAtCreate, (Size{427, 273}));
    EXPECT_FALSE(application.saverForm()->visible());

    // With no idle call allowed, the engine never ticks, so the client area still holds the plain
    // desktop when it is compared below.
    application.stopAfterIdleCalls(0);
    application.run();

    EXPECT_EQ(form.clientSize(), (Size{320, 200}));
    EXPECT_EQ(application.saverForm()->client(), system.screen()); // the first paint
    const std::vector<std::string> expected{"SetCreationParams", "FormCreate", "FormPaint", "FormDestroy"};
    EXPECT_EQ(saver.seen, expected);
}

TEST(HeadlessSaverForm, PreviewChildFillsItsHostAndEndsWithIt) {
    HeadlessSystem system;
    HeadlessApplication application(system);
    const Rect hostRect{100, 50, 252, 162};
    const NativeHandle host = application.createHostWindow(hostRect);
    TestSaver saver(application);
    // A child style and a popup style exclude each other, so the popup bit is cleared before the
    // child bit is set. The host becomes the parent, which is what ties the form's size and life
    // to it.
    saver.adjustParams = [&](CreationParams& params) {
        params.style = (params.style & ~kWsPopup) | kWsChild;
        params.parent = host;
    };
    SaverForm& form = application.createSaverForm(saver);
    EXPECT_EQ(application.windowRect(host), hostRect);
    // Nothing else in this test asks the run to end, so the clock reading of 50 below shows that
    // the loss of the host did it.
    application.postAfter(50, InputEvent::hostDestroyed(host));

    application.run();

    // The host spans 100 to 252 and 50 to 162, so the child is 252 - 100 = 152 wide and 162 - 50 =
    // 112 high.
    EXPECT_EQ(form.clientSize(), (Size{152, 112}));
    EXPECT_FALSE(application.endedWaitingForever());
    EXPECT_EQ(system.clock(), 50u);
    // A destroyed host answers with an empty rectangle, not with its last place.
    EXPECT_EQ(application.windowRect(host), Rect{});
    EXPECT_TRUE(application.saverFormDestroyed());
}

struct InputCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    InputEvent event;
    std::vector<std::string> handlers; // after the first paint
    // Whether the event closes the form, and so ends the run before the first idle call.
    bool ends;
};

class InputRouting : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputRouting, ReachesTheMatchingHandler) {
    const InputCase& c = GetParam();
    HeadlessSystem system;
    HeadlessApplication application(system);
    TestSaver saver(application);
    application.createSaverForm(saver);
    application.post(c.event);
    // Ends the run for the events that close nothing. The posted event is handled before this one
    // idle call, so the count below tells the two outcomes apart.
    application.stopAfterIdleCalls(1);

    application.run();

    std::vector<std::string> expected{"SetCreationParams", "FormCreate", "FormPaint"};
    expected.insert(expected.end(), c.handlers.begin(), c.handlers.end());
    expected.push_back("FormDestroy");
    EXPECT_EQ(saver.seen, expected);
    EXPECT_EQ(application.idleCalls(), c.ends ? 0u : 1u);
}

// Only the left button reaches FormClick. TestSaver answers a system command when its code without
// the low four bits is 0xF140: 0xF14F is answered and goes no further, while 0xF060 is left to the
// default handling, which asks FormCloseQuery and closes. Asking about the session's end runs the
// same query but closes nothing, even when it is granted.
INSTANTIATE_TEST_SUITE_P(
    Headless, InputRouting,
    ::testing::Values(InputCase{"Key", InputEvent::key(), {"FormKeyDown", "FormCloseQuery(true)"}, true},
                      InputCase{"MouseMove", InputEvent::mouseMove(), {"FormMouseMove"}, false},
                      InputCase{"LeftClick", InputEvent::click(MouseButton::Left), {"FormClick"}, false},
                      InputCase{"RightClick", InputEvent::click(MouseButton::Right), {}, false},
                      InputCase{"MiddleClick", InputEvent::click(MouseButton::Middle), {}, false},
                      InputCase{"CloseMessage", InputEvent::close(), {"FormCloseQuery(true)"}, true},
                      InputCase{"EndSessionQueryOnlyAsks", InputEvent::queryEndSession(), {"FormCloseQuery(true)"}, false},
                      InputCase{"AnsweredSysCommand", InputEvent::sysCommand(0xF14F), {"HandleSysCommand"}, false},
                      InputCase{"SysCommandClose",
                                InputEvent::sysCommand(0xF060),
                                {"HandleSysCommand", "FormCloseQuery(true)"},
                                true},
                      InputCase{"Paint", InputEvent::paint(), {"FormPaint"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeadlessSaverForm, RefusedCloseKeepsTheRunGoing) {
    HeadlessSystem system;
    HeadlessApplication application(system);
    TestSaver saver(application);
    // FormCloseQuery hands this back as its answer, so both the close message and the session
    // query are refused, and the idle limit is what ends the run.
    saver.grantClose = false;
    application.createSaverForm(saver);
    application.post(InputEvent::close());
    application.post(InputEvent::queryEndSession());
    application.post(InputEvent::sysCommand(0xF020));
    application.stopAfterIdleCalls(3);

    application.run();

    EXPECT_EQ(application.idleCalls(), 3u);
    EXPECT_TRUE(application.saverForm()->visible());
    // One answer only: the close message asks the same handler but is not recorded as a session
    // query.
    EXPECT_EQ(application.endSessionAnswers(), std::vector<bool>{false});
    // TestSaver does not answer 0xF020, so it is passed on to the default handling, which records
    // it.
    EXPECT_EQ(application.defaultSysCommands(), std::vector<std::uint32_t>{0xF020});
}

TEST(HeadlessSaverForm, ErrorInFormCreateIsShownAndTheWindowStillComesUp) {
    HeadlessSystem system;
    HeadlessApplication application(system);
    TestSaver saver(application);
    // FormCreate throws before it takes the snapshot and installs the idle handler. The run
    // therefore needs no stop limit: with no handler and no input it ends by itself.
    saver.failCreate = true;
    application.createSaverForm(saver);
    application.run();

    ASSERT_EQ(system.errorBoxes().size(), 1u);
    EXPECT_EQ(system.errorBoxes()[0].caption, "Morravix");
    // The box shows the error's text with a full stop added.
    EXPECT_EQ(system.errorBoxes()[0].message, std::string(kJapaneseTexts.invalidBitmap) + ".");
    EXPECT_TRUE(application.saverFormDestroyed());
    EXPECT_NE(std::find(saver.seen.begin(), saver.seen.end(), "FormPaint"), saver.seen.end());
}

TEST(HeadlessSystem, SnapshotIsTheScreenWithoutTransparencyMarks) {
    HeadlessSystem system;
    Bitmap screen = stripes(4, 3);
    // The mark lies outside the colour 0x123456, so the snapshot must drop it and keep the colour.
    // Pixel (2, 2) carries no mark and must come through unchanged.
    screen.setPixel(1, 1, 0x123456 | kTransparentMark);
    system.setScreen(screen);

    const Bitmap snapshot = system.snapshotScreen();

    EXPECT_EQ(system.screenRect(), (Rect{0, 0, 4, 3}));
    EXPECT_EQ(snapshot.pixel(1, 1), 0x123456u);
    EXPECT_EQ(snapshot.pixel(2, 2), screen.pixel(2, 2));
    EXPECT_EQ(system.snapshotCount(), 1);
}

TEST(HeadlessSystem, KeepsTheCursorCountAndTheSaverStateHistory) {
    HeadlessSystem system;
    // Works as a counter that starts at 0: each hide takes one off, each show adds one, and the
    // call returns the new count. Two hides and one show leave -1, so the cursor is still hidden.
    EXPECT_EQ(system.showCursor(false), -1);
    EXPECT_EQ(system.showCursor(false), -2);
    EXPECT_EQ(system.showCursor(true), -1);
    system.setScreenSaverRunning(true);
    system.setScreenSaverRunning(false);
    EXPECT_EQ(system.cursorCount(), -1);
    EXPECT_EQ(system.cursorHistory(), (std::vector<std::int32_t>{-1, -2, -1}));
    EXPECT_EQ(system.screenSaverRunningHistory(), (std::vector<bool>{true, false}));
}

TEST(HeadlessSystem, AnswersRegistryValuesPerKeyAndValue) {
    HeadlessSystem system;
    system.setRegistryValue("Control Panel\\desktop", "ScreenSaveUsePassword", {RegistryStatus::Found, 1});
    system.setRegistryValue("Control Panel\\desktop", "Other", {RegistryStatus::ValueUnreadable, 0});

    const RegistryDword found = system.readUserDword("Control Panel\\desktop", "ScreenSaveUsePassword");
    EXPECT_EQ(found.status, RegistryStatus::Found);
    EXPECT_EQ(found.value, 1u);
    EXPECT_EQ(system.readUserDword("Control Panel\\desktop", "Other").status, RegistryStatus::ValueUnreadable);
    // The key differs from the stored one only in the capital D, and the lookup is exact, so the
    // key counts as missing. The failed read is still recorded, which makes three reads.
    EXPECT_EQ(system.readUserDword("Control Panel\\Desktop", "ScreenSaveUsePassword").status, RegistryStatus::KeyMissing);
    EXPECT_EQ(system.registryReads().size(), 3u);
}

TEST(HeadlessSystem, FakeLibrariesAnswerFromTheirScriptAndRecordEveryCall) {
    HeadlessSystem system;
    FakeLibrary& password = system.addLibrary("C:\\WINDOWS\\SYSTEM\\PASSWORD.CPL");
    // Handed out in call order: the first verify call gets 0, the second 1.
    password.verifyAnswers = {0, 1};
    system.addLibrary("C:\\WINDOWS\\SYSTEM\\MPR.DLL").hasPwdChangePasswordA = false;

    {
        // The block ends the library's life, which records its Free event before the next library
        // is loaded.
        auto library = system.loadLibrary("C:\\WINDOWS\\SYSTEM\\PASSWORD.CPL");
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(library->callVerifyScreenSavePwd(42), std::optional<std::uint32_t>(0));
        EXPECT_EQ(library->callVerifyScreenSavePwd(42), std::optional<std::uint32_t>(1));
    }
    {
        auto library = system.loadLibrary("C:\\WINDOWS\\SYSTEM\\MPR.DLL");
        ASSERT_NE(library, nullptr);
        // The library loads but lacks this function, so the call reports failure and leaves no
        // event between its Load and its Free.
        EXPECT_FALSE(library->callPwdChangePasswordA("SCRSAVE", 9, 0, 0));
    }
    EXPECT_EQ(system.loadLibrary("C:\\WINDOWS\\SYSTEM\\NONE.DLL"), nullptr);

    const auto& events = system.libraryEvents();
    // Four events for the first library (load, two calls, free), two for the second (load, free)
    // and one for the load that failed.
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].kind, LibraryEventKind::Load);
    EXPECT_EQ(events[1].kind, LibraryEventKind::CallVerify);
    EXPECT_EQ(events[1].window, 42u);
    EXPECT_EQ(events[2].kind, LibraryEventKind::CallVerify);
    EXPECT_EQ(events[3].kind, LibraryEventKind::Free);
    EXPECT_EQ(events[4].kind, LibraryEventKind::Load);
    EXPECT_EQ(events[5].kind, LibraryEventKind::Free);
    EXPECT_EQ(events[6].kind, LibraryEventKind::LoadFailed);
    EXPECT_EQ(events[6].path, "C:\\WINDOWS\\SYSTEM\\NONE.DLL");
}

} // namespace
} // namespace morravix::testing
