// The saver window's life: what creation does and in which order, what survives a failed
// creation, the system command it swallows, and the input that ends it.
#include <algorithm>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "DeskTop/TDesktopWindow.h"
#include "runtime/Random.h"
#include "runtime/Texts.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/SaverProgram.h"
#include "tests/support/ScopedEnvironment.h"

namespace morravix::testing {
namespace {

using headless::InputEvent;
using headless::MouseButton;

// The saver window made directly, full screen unless the context names a parent.
class DesktopWindowTest : public ::testing::Test {
protected:
    TDesktopWindow& create() {
        program.system.setArguments({program.executable(), "/s"});
        window.emplace(program.app, program.system, context);
        form = &program.app.createSaverForm(*window);
        return *window;
    }
    SaverState& state() { return window->state(); }

    SaverProgram program;
    ProgramContext context;
    std::optional<TDesktopWindow> window;
    SaverForm* form = nullptr;
};

TEST_F(DesktopWindowTest, CreationSnapshotsHidesTheCursorAndCopiesTheSettingsUnchecked) {
    program.writeSettings(
        "[Morravix]\nSpeed=-3\nMorravixCnt=77\nDspMode=4\nStopOnKey=0\nStopOnMouseMove=1\nStopOnMouseClick=0\n");
    create();
    EXPECT_TRUE(std::ranges::equal(state().DesktopImage.pixels(), program.system.screen().pixels()));
    EXPECT_EQ(program.system.screenSaverRunningHistory(), std::vector<bool>{true});
    EXPECT_EQ(program.system.cursorHistory(), std::vector<std::int32_t>{-1});
    EXPECT_EQ(state().settings.Speed, -3);
    EXPECT_EQ(state().settings.MorravixCnt, 77);
    EXPECT_EQ(state().settings.DspMode, 4);
    EXPECT_FALSE(state().settings.StopOnKey);
    EXPECT_TRUE(state().settings.StopOnMouseMove);
    EXPECT_FALSE(state().settings.StopOnMouseClick);
    // No script: an empty 64 x 64 strip.
    EXPECT_EQ(state().script.PatternCount, 0);
    EXPECT_EQ(state().script.ScriptCount, 0);
    EXPECT_EQ(state().script.ImageList1.width(), 64);
    EXPECT_EQ(state().script.ImageList1.height(), 64);
    EXPECT_EQ(state().MouseMoveCount, 0);
    EXPECT_TRUE(program.system.errorBoxes().empty());
}

TEST_F(DesktopWindowTest, TheFirstFigureComesFromTheUnseededGeneratorAtTheDesignSize) {
    program.system.setScreen(markedScreen(120, 100)); // smaller than the design size
    create();
    // The place the generator's start state gives inside 427 x 273, less the box of a
    // 64 x 64 frame (diagonal 91).
    Random unseeded;
    const std::int32_t x = unseeded.nextInt(Application::kSaverDesignSize.width - 91);
    const std::int32_t y = unseeded.nextInt(Application::kSaverDesignSize.height - 91);
    ASSERT_EQ(state().SpriteCount, 1);
    EXPECT_EQ(state().Sprites[1].X, static_cast<Single>(x));
    EXPECT_EQ(state().Sprites[1].Y, static_cast<Single>(y));
    // Seeded afterwards, from the clock, and nothing drew from it since.
    EXPECT_EQ(state().random.state(), 0x5EEDu);
}

TEST_F(DesktopWindowTest, TheInstalledIdleHandlerTicks) {
    program.writeSettings("[Morravix]\nSpeed=0\nMorravixCnt=3\n");
    program.system.setScreen(markedScreen(640, 480));
    create();
    const Single firstX = state().Sprites[1].X;
    const Single firstY = state().Sprites[1].Y;
    program.app.stopAfterIdleCalls(200);
    program.app.run();
    EXPECT_GT(state().LastTickTime, 0u);
    EXPECT_GT(state().SpriteCount, 1);
    EXPECT_TRUE(state().Sprites[1].X != firstX || state().Sprites[1].Y != firstY);
}

class IdleFloor : public DesktopWindowTest, public ::testing::WithParamInterface<const char*> {};

// A Speed of 0 or below, even with no figure wanted, never spins: on the virtual clock every
// idle call but the first comes at least 1 ms after the one before.
TEST_P(IdleFloor, ASpeedOfZeroOrBelowWaitsAMillisecondBetweenIdleCalls) {
    program.writeSettings(std::string("[Morravix]\nMorravixCnt=0\nSpeed=") + GetParam() + "\n");
    create();
    std::vector<std::uint32_t> idleTimes;
    program.app.beforeIdle = [&](std::uint64_t) { idleTimes.push_back(program.system.clock()); };
    program.app.stopAfterIdleCalls(100);
    program.app.run();
    ASSERT_EQ(idleTimes.size(), 100u);
    for (std::size_t i = 1; i < idleTimes.size(); ++i) EXPECT_GE(idleTimes[i] - idleTimes[i - 1], 1u) << i;
    EXPECT_GT(state().LastTickTime, 0u);
}

INSTANTIATE_TEST_SUITE_P(Speeds, IdleFloor, ::testing::Values("0", "-1", "-2147483648"));

TEST_F(DesktopWindowTest, EveryMonitorIsCoveredEachWithItsOwnDesktop) {
    // A second monitor left of and above the primary: the screen's coordinates start at
    // (-120, -40), and the primary's top-left corner is (0, 0) inside them.
    constexpr Rect kScreen{-120, -40, 200, 150};
    // Every pixel of the desktop tells the screen coordinates it lies at.
    const auto mark = [](std::int32_t x, std::int32_t y) {
        return (static_cast<Pixel>(x + 2048) << 12) | static_cast<Pixel>(y + 2048);
    };
    Bitmap desktop(kScreen.width(), kScreen.height());
    for (std::int32_t y = 0; y < desktop.height(); ++y) {
        for (std::int32_t x = 0; x < desktop.width(); ++x) {
            desktop.setPixel(x, y, mark(x + kScreen.left, y + kScreen.top));
        }
    }
    program.system.setScreen(desktop, kScreen.left, kScreen.top);
    program.writeSettings("[Morravix]\nDspMode=1\n"); // Type-B: the snapshot stays on the screen
    create();
    program.app.post(InputEvent::key());
    program.app.run();

    const headless::HeadlessSaverForm& shown = *program.app.saverForm();
    EXPECT_EQ(shown.bounds(), kScreen);
    // The client's pixel (x, y) lies at the screen's (x + left, y + top) and shows what was there.
    const Bitmap& client = shown.client();
    ASSERT_EQ(client.width(), kScreen.width());
    ASSERT_EQ(client.height(), kScreen.height());
    std::int32_t misplaced = 0;
    for (std::int32_t y = 0; y < client.height(); ++y) {
        for (std::int32_t x = 0; x < client.width(); ++x) {
            misplaced += client.pixel(x, y) != mark(x + shown.bounds().left, y + shown.bounds().top);
        }
    }
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(client.pixel(120, 40), mark(0, 0)); // the primary's corner
}

TEST_F(DesktopWindowTest, AFailedCreationStillShowsTheBackgroundAndClosesOnInput) {
    program.folder.write("bad.bmp", "this is not a bitmap file at all");
    program.folder.write("fig.mvs", "[PtnDef]\r\nbad.bmp\r\n[/PtnDef]\r\n[ScriptDef]\r\n0-100\r\n[/ScriptDef]\r\n");
    program.writeSettings("[Morravix]\nDspMode=1\nScript=" + program.folder.file("fig.mvs") + "\n");
    create();

    const std::vector<headless::ErrorBox> expected{{"Morravix", std::string(kJapaneseTexts.invalidBitmap) + "."}};
    EXPECT_EQ(program.system.errorBoxes(), expected);
    // The steps after the failing one never ran.
    EXPECT_EQ(state().SpriteCount, 0);
    EXPECT_EQ(state().random.state(), 0u);
    // Those before it did.
    EXPECT_EQ(state().settings.DspMode, 1);
    EXPECT_EQ(program.system.cursorHistory(), std::vector<std::int32_t>{-1});

    program.app.post(InputEvent::key());
    program.app.run();
    // Type-B shows the snapshot; no idle handler ever ran a tick.
    EXPECT_TRUE(std::ranges::equal(program.app.saverForm()->client().pixels(), program.system.screen().pixels()));
    EXPECT_EQ(program.app.idleCalls(), 0u);
    EXPECT_TRUE(program.saverClosed());
    EXPECT_EQ(program.system.screenSaverRunningHistory(), (std::vector<bool>{true, false}));
    EXPECT_EQ(program.system.cursorCount(), 0);
}

// With no script chosen the bundled chick plays, and the setting stays empty.
TEST_F(DesktopWindowTest, WithNoScriptChosenTheBundledScriptPlays) {
    const std::string samples = program.folder.file("samples") + static_cast<char>(std::filesystem::path::preferred_separator);
    program.folder.writeBmp("samples/chick/stand.bmp", solidImage(5, 4, 0xFF0000));
    program.folder.write("samples/chick/chick.mvs", "[PtnDef]\r\nstand.bmp\r\n[/PtnDef]\r\n[ScriptDef]\r\n0-100\r\n[/ScriptDef]\r\n");
    program.system.setSamplesFolder(samples);
    create();
    EXPECT_EQ(state().script.PatternCount, 1);
    EXPECT_EQ(state().script.ImageList1.width(), 5);
    EXPECT_EQ(state().settings.scriptPath, "");
    EXPECT_TRUE(program.system.logLines().empty());
}

// A saver that shows no figure looks as if it never started: the log says why, once.
TEST(DesktopWindowLog, AScriptThatLoadsNoFrameIsLoggedWithTheReason) {
    const ScopedEnvironment english("MORRAVIX_LANG", "en");
    struct Row {
        const char* name;
        const char* text; // null: no file
        const char* why;  // null: nothing is logged
    };
    const Row rows[] = {
        {"missing.mvs", nullptr, "no file at "},
        {"unmarked.mvs", "stand.bmp\r\n", "no [PtnDef] line"},
        {"empty.mvs", "[PtnDef]\n[/PtnDef]\n[ScriptDef]\n[/ScriptDef]\n", "the frame section names no frame"},
        {"typo.mvs", "[PtnDef]\nstnad.bmp\n[/PtnDef]\n", "frame file not found: stnad.bmp"},
        {"good.mvs", "[PtnDef]\nstand.bmp\n[/PtnDef]\n[ScriptDef]\n0-100\n[/ScriptDef]\n", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SaverProgram program;
        program.folder.writeBmp("stand.bmp", solidImage(2, 2, 0xFF0000));
        const std::string script = program.folder.file(row.name);
        if (row.text != nullptr) program.folder.write(row.name, row.text);
        program.writeSettings("[Morravix]\nScript=" + script + "\n");
        program.system.setArguments({program.executable(), "/s"});
        const ProgramContext context; // the window keeps a reference to it
        TDesktopWindow window(program.app, program.system, context);
        program.app.createSaverForm(window);
        if (row.why == nullptr) {
            EXPECT_TRUE(program.system.logLines().empty());
            continue;
        }
        const std::string why = row.text == nullptr ? row.why + script : row.why;
        EXPECT_EQ(program.system.logLines(), std::vector<std::string>{"no frame loaded from " + script + ": " + why});
    }
}

TEST_F(DesktopWindowTest, CreationParamsStayAPopupOrBecomeAChildOfThePreviewParent) {
    TDesktopWindow fullScreen(program.app, program.system, context);
    const CreationParams given{kWsPopup | 0x10, 0x8, 3, 4, 427, 273, 0x1000};
    CreationParams popup = given;
    fullScreen.SetCreationParams(popup);
    EXPECT_EQ(popup.style, given.style);
    EXPECT_EQ(popup.parent, given.parent);

    const ProgramContext preview{.PreviewParent = 0x2222, .PreviewRect = {0, 0, 10, 10}};
    TDesktopWindow child(program.app, program.system, preview);
    CreationParams params = given;
    child.SetCreationParams(params);
    EXPECT_EQ(params.style, kWsChild | 0x10u);
    EXPECT_EQ(params.parent, 0x2222u);
    EXPECT_EQ(params.exStyle, given.exStyle);
    EXPECT_EQ((Rect{params.x, params.y, params.width, params.height}), (Rect{3, 4, 427, 273}));
}

TEST_F(DesktopWindowTest, SwallowsTheScreenSaveCommandWhateverItsLowBits) {
    create();
    const std::vector<std::uint32_t> answered{0xF140, 0xF141, 0xF14F};
    const std::vector<std::uint32_t> passedOn{0xF130, 0xF150, 0xF100, 0x1F140};
    for (std::uint32_t code : answered) program.app.post(InputEvent::sysCommand(code));
    for (std::uint32_t code : passedOn) program.app.post(InputEvent::sysCommand(code));
    program.app.run();
    EXPECT_EQ(program.app.defaultSysCommands(), passedOn);
    EXPECT_FALSE(program.saverClosed());
}

struct InputRow {
    std::string settings;
    std::vector<InputEvent> input;
    bool closes;
    std::int32_t mouseMoveCountAfter;
};

std::vector<InputEvent> moves(int n) { return std::vector<InputEvent>(static_cast<std::size_t>(n), InputEvent::mouseMove()); }

class InputTest : public DesktopWindowTest, public ::testing::WithParamInterface<InputRow> {};

TEST_P(InputTest, AsksToCloseOnlyAsTheStopFlagsSay) {
    const InputRow& row = GetParam();
    program.writeSettings("[Morravix]\n" + row.settings);
    create();
    for (const InputEvent& event : row.input) program.app.post(event);
    program.app.run();
    EXPECT_EQ(program.saverClosed(), row.closes);
    EXPECT_EQ(state().MouseMoveCount, row.mouseMoveCountAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Input, InputTest,
    ::testing::Values(
        InputRow{"StopOnMouseMove=1\n", moves(10), false, 10},
        InputRow{"StopOnMouseMove=1\n", moves(11), true, 0}, // the close query resets the count
        InputRow{"StopOnMouseMove=0\n", moves(25), false, 10},
        InputRow{"StopOnMouseMove=0\n", {InputEvent::mouseMove(), InputEvent::mouseMove(), InputEvent::key()}, true, 0},
        InputRow{"StopOnKey=1\n", {InputEvent::key()}, true, 0},
        InputRow{"StopOnKey=0\n", {InputEvent::key()}, false, 0},
        InputRow{"StopOnMouseClick=1\n", {InputEvent::click(MouseButton::Left)}, true, 0},
        InputRow{"StopOnMouseClick=1\n", {InputEvent::click(MouseButton::Right), InputEvent::click(MouseButton::Middle)}, false, 0},
        InputRow{"StopOnMouseClick=0\n", {InputEvent::click(MouseButton::Left)}, false, 0},
        InputRow{"StopOnKey=0\nStopOnMouseMove=0\nStopOnMouseClick=0\n",
                 {InputEvent::key(), InputEvent::click(), InputEvent::mouseMove()}, false, 1}));

} // namespace
} // namespace morravix::testing
