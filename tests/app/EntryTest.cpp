// The program's modes as the first argument selects them, the window the settings dialog
// is modal to, the single-instance refusal, and the preview handle's conversion error.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <utility>

#include "DeskTop/PasswordProvider.h"
#include "MvSet/TMorravixPramSet.h"
#include "tests/support/SaverProgram.h"

namespace morravix::testing {
namespace {

using headless::InputEvent;
using headless::LibraryEventKind;

// Runs the whole program against a headless system and checks what it did. A test builds a
// SaverProgram, registers libraries, registry values or settings, queues input, and only then
// calls run() with a command line, because run() carries the program through to its exit code. The
// traces left behind are compared afterwards: forms, library events, registry reads, shown windows
// and error boxes. Window handles exist only once the host window is made, so table rows carry
// marks such as "<host>" that the test replaces before the run.
enum class Ran { SaverFullScreen, Preview, Settings, ChangePassword, Nothing };

// Looks for a saver form first, then a dialog, then library events. Changing the password makes no
// form, so it can be recognised only by its CallChange event; a library that was loaded but not
// called still counts as Nothing.
Ran whatRan(SaverProgram& program) {
    if (auto* saver = program.app.saverForm()) return saver->isChild() ? Ran::Preview : Ran::SaverFullScreen;
    if (auto* dialog = program.app.dialogForm()) {
        return dialog->layout().name == "MorravixPramSet" ? Ran::Settings : Ran::Nothing;
    }
    for (const auto& event : program.system.libraryEvents()) {
        if (event.kind == LibraryEventKind::CallChange) return Ran::ChangePassword;
    }
    return Ran::Nothing;
}

// asksPassword is read only for the two saver modes; in the settings and password rows its false
// has no effect.
struct ModeRow {
    std::string commandLine; // after the program's path; "<host>" stands for a host window
    Ran mode;
    bool asksPassword; // the close query reads the registry
};

class ModeTest : public ::testing::TestWithParam<ModeRow> {};

TEST_P(ModeTest, FirstArgumentSelectsTheMode) {
    const ModeRow& row = GetParam();
    SaverProgram program;
    // The value is present but 0, so a close query that looks at it costs one registry read and
    // the close is still granted.
    program.system.setRegistryValue(password::kDesktopKey, password::kUsePasswordValue, {RegistryStatus::Found, 0});
    // The "/a" rows need this library: without it the load fails, no CallChange is recorded and
    // whatRan() returns Nothing.
    program.system.addLibrary(std::string(kSystemDirectory) + "\\MPR.DLL");
    std::string line = row.commandLine;
    // The handle goes in as decimal text in place of the six characters of "<host>"; rows without
    // the mark run unchanged and make no host window.
    if (const auto at = line.find("<host>"); at != std::string::npos) {
        const NativeHandle host = program.app.createHostWindow({10, 20, 90, 80});
        line.replace(at, 6, std::to_string(host));
    }
    // The first key press asks to close; in preview it is ignored and the host closes it.
    program.app.post(InputEvent::key());
    program.app.post(InputEvent::close());

    EXPECT_EQ(program.run("morravix.scr " + line), 0);
    EXPECT_EQ(whatRan(program), row.mode);
    EXPECT_TRUE(program.system.errorBoxes().empty());
    if (row.mode == Ran::SaverFullScreen || row.mode == Ran::Preview) {
        EXPECT_TRUE(program.saverClosed());
        // The same registry value is set for every row, so the count tells the cases apart: "/s"
        // reads it once, while "/x" also ends in a full-screen saver but closes with no read at
        // all.
        EXPECT_EQ(program.system.registryReads().size(), row.asksPassword ? 1u : 0u);
        EXPECT_TRUE(program.app.saverFormDestroyed());
    }
}

// Near misses matter here. No argument opens the settings, but an empty quoted argument is still
// an argument and starts the saver. "/c:42" is the settings switch, "/c42" without the colon is
// not. "/a" changes the password, "-a" does not.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ModeTest,
    ::testing::Values(ModeRow{"/s", Ran::SaverFullScreen, true}, ModeRow{"-s", Ran::SaverFullScreen, true},
                      ModeRow{"\"/s\"", Ran::SaverFullScreen, true}, ModeRow{"/c", Ran::Settings, false},
                      ModeRow{"-c", Ran::Settings, false},
                      // What Windows' own screen-saver dialog (Settings: "/c:N") and Explorer
                      // (Configure: no argument) run; both must reach the settings, not the saver.
                      ModeRow{"", Ran::Settings, false}, ModeRow{"/c:42", Ran::Settings, false},
                      ModeRow{"-c:42", Ran::Settings, false}, ModeRow{"/c:", Ran::Settings, false},
                      ModeRow{"/c:x", Ran::Settings, false}, ModeRow{"/p <host>", Ran::Preview, false},
                      ModeRow{"-p <host>", Ran::Preview, false}, ModeRow{"/p <host> extra", Ran::Preview, false},
                      ModeRow{"/a", Ran::ChangePassword, false},
                      // In either letter case, as the system's screen-saver library reads them.
                      ModeRow{"/S", Ran::SaverFullScreen, true}, ModeRow{"-S", Ran::SaverFullScreen, true},
                      ModeRow{"/C", Ran::Settings, false}, ModeRow{"/C:42", Ran::Settings, false},
                      ModeRow{"-C:42", Ran::Settings, false}, ModeRow{"/P <host>", Ran::Preview, false},
                      ModeRow{"/A", Ran::ChangePassword, false},
                      // Not switches: the full-screen saver that closes without a password.
                      ModeRow{"-a", Ran::SaverFullScreen, false},
                      ModeRow{"/c42", Ran::SaverFullScreen, false}, ModeRow{"/s:123", Ran::SaverFullScreen, false},
                      ModeRow{"\"\"", Ran::SaverFullScreen, false}, ModeRow{"/x", Ran::SaverFullScreen, false}));

// A third mark, "<hex>", stands for the existing host window written in hexadecimal. When
// ownedByHost is false the dialog must still open, with 0 as its owner.
struct OwnerRow {
    std::string commandLine; // "<host>" stands for a window that exists, "<gone>" for a handle of none
    bool ownedByHost;
};

class SettingsOwnerTest : public ::testing::TestWithParam<OwnerRow> {};

TEST_P(SettingsOwnerTest, HostWindowAfterTheColonOwnsTheDialogWhenItExists) {
    SaverProgram program;
    const NativeHandle host = program.app.createHostWindow({100, 50, 500, 350});
    const NativeHandle gone = program.app.newHandle(); // a handle no window has
    std::string line = GetParam().commandLine;
    // Both pairs are spelled with std::string so that the braced list has a single element type.
    // Each mark is replaced at its first occurrence only.
    for (const auto& [mark, handle] : {std::pair{std::string("<host>"), host}, std::pair{std::string("<gone>"), gone}}) {
        const auto at = line.find(mark);
        if (at != std::string::npos) line.replace(at, mark.size(), std::to_string(handle));
    }
    if (const auto at = line.find("<hex>"); at != std::string::npos) {
        char hex[32];
        // Writes the handle with a "$" prefix and upper-case digits, so 255 would become "$FF".
        // The cast matches %llX whatever the width of NativeHandle, and 32 characters leave room
        // for the prefix, 16 digits and the terminator.
        std::snprintf(hex, sizeof(hex), "$%llX", static_cast<unsigned long long>(host));
        line.replace(at, 5, hex);
    }
    EXPECT_EQ(program.run("morravix.scr " + line), 0);
    // Has to stop the test on failure, since the next check dereferences the dialog form, which is
    // null in the other modes.
    ASSERT_EQ(whatRan(program), Ran::Settings);
    EXPECT_EQ(program.app.dialogForm()->owner(), GetParam().ownedByHost ? host : 0);
    EXPECT_TRUE(program.system.errorBoxes().empty());
}

// Spaces before the number are accepted once quotes keep them in the argument, and a further
// argument is ignored. A trailing "x" or a sign without digits makes the text no number, and the
// dialog then opens without an owner.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, SettingsOwnerTest,
    ::testing::Values(OwnerRow{"/c:<host>", true}, OwnerRow{"-c:<host>", true}, OwnerRow{"/c:<hex>", true},
                      OwnerRow{"\"/c:  <host>\"", true}, OwnerRow{"/c:<host> extra", true},
                      // Not a window, or not a number by the integer rule: as plain "/c".
                      OwnerRow{"/c:<gone>", false}, OwnerRow{"/c:0", false}, OwnerRow{"/c:<host>x", false},
                      OwnerRow{"/c:+", false}, OwnerRow{"/c", false}, OwnerRow{"", false}));

TEST(ChangePassword, CallsTheProviderWithTheApplicationWindowAndCreatesNoWindow) {
    SaverProgram program;
    program.system.addLibrary(std::string(kSystemDirectory) + "\\MPR.DLL");
    EXPECT_EQ(program.run("morravix.scr /a"), 0);

    const std::string path = std::string(kSystemDirectory) + "\\MPR.DLL";
    // The comparison covers order and count: one load, one call, one release, with nothing between
    // or after them.
    const std::vector<headless::LibraryEvent> expected{
        {.kind = LibraryEventKind::Load, .path = path},
        {.kind = LibraryEventKind::CallChange, .path = path, .window = program.app.applicationWindow(), .provider = "SCRSAVE"},
        {.kind = LibraryEventKind::Free, .path = path},
    };
    EXPECT_EQ(program.system.libraryEvents(), expected);
    EXPECT_EQ(program.app.saverForm(), nullptr);
    EXPECT_EQ(program.app.dialogForm(), nullptr);
    // A run with a saver window records true and then false here; changing the password must not
    // touch that state.
    EXPECT_TRUE(program.system.screenSaverRunningHistory().empty());
}

// Each case has its own scope and its own SaverProgram, so library events from one cannot be
// counted in the next.
TEST(ChangePassword, MissingLibraryOrEntryPointOrDirectoryEndsQuietly) {
    {
        SaverProgram program; // no MPR.DLL
        EXPECT_EQ(program.run("morravix.scr /a"), 0);
        // Asserted rather than expected, because indexing an empty list on the next line would be
        // undefined.
        ASSERT_EQ(program.system.libraryEvents().size(), 1u);
        EXPECT_EQ(program.system.libraryEvents()[0].kind, LibraryEventKind::LoadFailed);
        EXPECT_TRUE(program.system.errorBoxes().empty());
    }
    {
        SaverProgram program;
        // addLibrary() returns the registered library, so its entry point can be taken away while
        // loading still succeeds.
        program.system.addLibrary(std::string(kSystemDirectory) + "\\MPR.DLL").hasPwdChangePasswordA = false;
        EXPECT_EQ(program.run("morravix.scr /a"), 0);
        // Two events mean load and release, with no call in between.
        ASSERT_EQ(program.system.libraryEvents().size(), 2u);
        EXPECT_EQ(program.system.libraryEvents()[1].kind, LibraryEventKind::Free); // released all the same
        EXPECT_TRUE(program.system.errorBoxes().empty());
    }
    {
        // An unknown system directory never becomes a search by bare name.
        SaverProgram program;
        program.system.setSystemDirectory("");
        // The library is registered under its bare name, so a load by that name would leave an
        // event. The empty list therefore shows that no load was tried.
        program.system.addLibrary("MPR.DLL");
        EXPECT_EQ(program.run("morravix.scr /a"), 0);
        EXPECT_TRUE(program.system.libraryEvents().empty());
    }
}

class SingleInstanceTest : public ::testing::TestWithParam<std::string> {};

// The refusal is a normal end: exit code 0 and no error box. With the library, the settings and a
// host window all in place, the absence of any activity cannot be put down to something lacking in
// the setup.
TEST_P(SingleInstanceTest, ARunningFullScreenSaverEndsEveryModeAtOnce) {
    SaverProgram program;
    program.system.setFullScreenSaverExists(true);
    program.system.addLibrary(std::string(kSystemDirectory) + "\\MPR.DLL");
    program.writeSettings("[Morravix]\nSpeed=20\n");
    const NativeHandle host = program.app.createHostWindow({0, 0, 50, 40});
    std::string line = GetParam();
    if (const auto at = line.find("<host>"); at != std::string::npos) line.replace(at, 6, std::to_string(host));

    EXPECT_EQ(program.run("morravix.scr " + line), 0);
    EXPECT_EQ(program.app.saverForm(), nullptr);
    EXPECT_EQ(program.app.dialogForm(), nullptr);
    EXPECT_TRUE(program.app.showWindowCalls().empty());
    EXPECT_TRUE(program.system.libraryEvents().empty());
    EXPECT_TRUE(program.system.errorBoxes().empty());
    EXPECT_EQ(program.system.snapshotCount(), 0);
    EXPECT_TRUE(program.system.screenSaverRunningHistory().empty());
    // No idle call at all means the run ended before its message loop became idle even once.
    EXPECT_EQ(program.app.idleCalls(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, SingleInstanceTest,
                         ::testing::Values("", "/s", "-s", "/c", "-c", "/c:<host>", "/p <host>", "-p <host>", "/a",
                                           "/x"));

// commandLine is the whole line including the program's name, unlike in the other tables, and is
// passed to run() as it stands.
struct BadHandleRow {
    std::string commandLine;
    std::string message;
};

class BadPreviewHandleTest : public ::testing::TestWithParam<BadHandleRow> {};

TEST_P(BadPreviewHandleTest, ShowsTheConversionErrorAndEndsWithOne) {
    SaverProgram program;
    EXPECT_EQ(program.run(GetParam().commandLine), 1);
    const std::vector<headless::ErrorBox> expected{{"Morravix", GetParam().message}};
    EXPECT_EQ(program.system.errorBoxes(), expected);
    // The application window was hidden first; no saver window came up.
    const std::vector<std::pair<NativeHandle, bool>> shown{{program.app.applicationWindow(), false}};
    // Each pair is a window handle and whether it was shown, so the one entry is the application
    // window being hidden.
    EXPECT_EQ(program.app.showWindowCalls(), shown);
    EXPECT_EQ(program.app.saverForm(), nullptr);
    EXPECT_TRUE(program.system.screenSaverRunningHistory().empty());
}

// A missing handle is converted as empty text, hence the '' in the first message. The quotes in
// the last row keep the trailing space in the argument, and that space alone makes "7 " fail.
INSTANTIATE_TEST_SUITE_P(
    Handles, BadPreviewHandleTest,
    ::testing::Values(BadHandleRow{"morravix.scr /p", "'' は整数ではありません."},
                      BadHandleRow{"morravix.scr /p x", "'x' は整数ではありません."},
                      BadHandleRow{"morravix.scr -p 12a", "'12a' は整数ではありません."},
                      BadHandleRow{"morravix.scr /p \"7 \"", "'7 ' は整数ではありません."}));

// Every kind of message box the program shows, as an English user reads it.
TEST(ErrorBoxes, InEnglish) {
    // Stays in force for the whole test, so every row's program runs with English texts.
    const ScopedEnvironment english("MORRAVIX_LANG", "en");
    // setUp prepares the program and returns the command line, so it must run before run().
    // message is called after the run, when it can ask the program for its paths.
    struct Row {
        const char* what;
        std::function<std::string(SaverProgram&)> setUp; // the command line
        std::function<std::string(SaverProgram&)> message;
    };
    // The inner lambda copies the pointer because it outlives this call; the string literals it
    // points to last as long as the program.
    const auto badFrame = [](const char* bytes) {
        return [bytes](SaverProgram& program) {
            program.folder.write("frame.bmp", bytes);
            program.folder.write("fig.mvs", "[PtnDef]\r\nframe.bmp\r\n[/PtnDef]\r\n");
            program.writeSettings("[Morravix]\nScript=" + program.folder.file("fig.mvs") + "\n");
            return std::string("morravix.scr /s");
        };
    };
    // The three bad frames fail at different stages: text without the "BM" signature, a signature
    // followed by too few bytes, and a file with no bytes.
    const Row rows[] = {
        {"preview handle", [](SaverProgram&) { return std::string("morravix.scr /p x"); },
         [](SaverProgram&) { return std::string("'x' is not a whole number."); }},
        {"frame that is no bitmap", badFrame("this is not a bitmap file at all"),
         [](SaverProgram&) { return std::string("Invalid bitmap image."); }},
        {"frame cut short", badFrame("BM12"), [](SaverProgram&) { return std::string("Read error in the image data."); }},
        {"empty first frame", badFrame(""), [](SaverProgram&) { return std::string("Invalid image size."); }},
        {"settings that cannot be written",
         [](SaverProgram& program) {
             // A folder that is a file: nothing can be written below it.
             const std::string blocker = program.folder.write("blocker", "a file");
             program.system.setExecutablePath((std::filesystem::path(blocker) / "morravix.scr").string());
             // OK on the first idle call attempts the save that must fail; Cancel on the second
             // lets the dialog end without saving.
             program.app.beforeIdle = [&program](std::uint64_t call) {
                 if (call == 1) program.app.dialogForm()->click(TMorravixPramSet::kOkBtn);
                 if (call == 2) program.app.dialogForm()->click(TMorravixPramSet::kCancelBtn);
             };
             return std::string("morravix.scr /c");
         },
         [](SaverProgram& program) { return "Cannot write to " + SettingsFilePath(program.system.executablePath()) + "."; }},
    };
    for (const Row& row : rows) {
        SaverProgram program;
        // Points the user's configuration directory at the name the last row creates as a plain
        // file, so settings cannot be written there either. In the other rows nothing creates that
        // file.
        const ScopedEnvironment config("XDG_CONFIG_HOME", program.folder.file("blocker"));
        const std::string commandLine = row.setUp(program);
        program.run(commandLine);
        const std::vector<headless::ErrorBox> expected{{"Morravix", row.message(program)}};
        EXPECT_EQ(program.system.errorBoxes(), expected) << row.what;
    }
}

} // namespace
} // namespace morravix::testing
