// The close query: which runs ask for the saver password, what the registry value and the
// provider answer, the cursor shown only while the provider runs, and the tolerance reset.
#include <optional>

#include <gtest/gtest.h>

#include "DeskTop/PasswordProvider.h"
#include "DeskTop/TDesktopWindow.h"
#include "tests/support/SaverProgram.h"

namespace morravix::testing {
namespace {

using headless::InputEvent;
using headless::LibraryEvent;
using headless::LibraryEventKind;

// The full path under which the fake library is registered and with which the library events are
// compared; a load under another spelling would not match the expected events.
const std::string kProviderPath = std::string(kSystemDirectory) + "\\PASSWORD.CPL";

// Missing registers no library at all, while NoEntryPoint registers one that loads but has no
// verify function. The other three differ only in the answer queued.
enum class Provider { Missing, Refuses, Accepts, AcceptsHighBitsOnly, NoEntryPoint };

struct PasswordRow {
    std::optional<RegistryDword> registry; // nothing: the key is missing
    Provider provider;
    bool mayClose;
    // True for a missing library too: the load is tried and fails, and the cursor is still shown
    // around the attempt.
    bool providerAsked; // the library was loaded (and the cursor shown meanwhile)
};

// Builds one saver for each row. The registry value and the library are set up before the window,
// and the form is kept because its handle must turn up in the verify call.
class PasswordTest : public ::testing::TestWithParam<PasswordRow> {
protected:
    void SetUp() override {
        const PasswordRow& row = GetParam();
        // With no registry in the row nothing is stored, so the query meets a missing key rather
        // than a zero value.
        if (row.registry) program.system.setRegistryValue(password::kDesktopKey, password::kUsePasswordValue, *row.registry);
        if (row.provider != Provider::Missing) {
            headless::FakeLibrary& library = program.system.addLibrary(kProviderPath);
            library.hasVerifyScreenSavePwd = row.provider != Provider::NoEntryPoint;
            if (row.provider == Provider::Refuses) library.verifyAnswers = {0};
            // 0x100 is nonzero as a whole, but its low byte is 0. A check of the full value would
            // accept it, and the row expects a refusal.
            if (row.provider == Provider::AcceptsHighBitsOnly) library.verifyAnswers = {0x100};
            if (row.provider == Provider::Accepts) library.verifyAnswers = {0x7F};
        }
        program.system.setArguments({program.executable(), "/s"});
        window.emplace(program.app, program.system, context);
        form = &program.app.createSaverForm(*window);
    }

    // Declared before the window, which works on the program and the context: members are
    // destroyed in reverse order, so the window goes first.
    SaverProgram program;
    ProgramContext context;
    std::optional<TDesktopWindow> window;
    SaverForm* form = nullptr;
};

// Calls the query directly, without running the message loop, so what is recorded after creation
// comes from this one call.
TEST_P(PasswordTest, TheCloseQueryAnswersAsTheRegistryAndTheProviderSay) {
    const PasswordRow& row = GetParam();
    // Any nonzero count will do; it makes the reset visible, which is expected whether or not the
    // close is allowed.
    window->state().MouseMoveCount = 7;
    // Creation has already hidden the cursor, so count and history are measured from here and not
    // from zero.
    const std::int32_t cursorBefore = program.system.cursorCount();
    const std::size_t cursorStepsBefore = program.system.cursorHistory().size();

    // Starts as true, so a refusing row passes only if the query itself writes false.
    bool canClose = true;
    window->FormCloseQuery(canClose);

    EXPECT_EQ(canClose, row.mayClose);
    EXPECT_EQ(window->state().MouseMoveCount, 0);
    // One read is expected on each row, even when the key is missing. The names are spelled out
    // here, so a changed constant in the program would fail the test.
    const std::vector<std::pair<std::string, std::string>> reads{{"Control Panel\\desktop", "ScreenSaveUsePassword"}};
    EXPECT_EQ(program.system.registryReads(), reads);
    // Balanced on every path; shown once while the provider is asked.
    EXPECT_EQ(program.system.cursorCount(), cursorBefore);
    // Drops the steps made during creation. With a count of -1 before the query, an asked provider
    // leaves 0 and then -1, and one not asked leaves nothing.
    const std::vector<std::int32_t> history(program.system.cursorHistory().begin() + static_cast<std::ptrdiff_t>(cursorStepsBefore),
                                            program.system.cursorHistory().end());
    const std::vector<std::int32_t> shownAndHidden{cursorBefore + 1, cursorBefore};
    EXPECT_EQ(history, row.providerAsked ? shownAndHidden : std::vector<std::int32_t>());

    // The events are compared in order: load, verify, free. A failed load has nothing to free.
    std::vector<LibraryEvent> expected;
    if (row.providerAsked) {
        if (row.provider == Provider::Missing) {
            expected.push_back({.kind = LibraryEventKind::LoadFailed, .path = kProviderPath});
        } else {
            expected.push_back({.kind = LibraryEventKind::Load, .path = kProviderPath});
            if (row.provider != Provider::NoEntryPoint) {
                expected.push_back({.kind = LibraryEventKind::CallVerify, .path = kProviderPath, .window = form->handle()});
            }
            // A library that was loaded is freed even when it has no entry point to call.
            expected.push_back({.kind = LibraryEventKind::Free, .path = kProviderPath});
        }
    }
    EXPECT_EQ(program.system.libraryEvents(), expected);
}

constexpr RegistryDword found(std::uint32_t value) { return {RegistryStatus::Found, value}; }

// Where no nonzero value can be read, the provider is set to refuse, yet closing is allowed: this
// shows it was not consulted. A provider that is missing or lacks the entry point does not hold
// the saver open.
INSTANTIATE_TEST_SUITE_P(
    Matrix, PasswordTest,
    ::testing::Values(
        PasswordRow{std::nullopt, Provider::Refuses, true, false},                               // key missing
        PasswordRow{RegistryDword{RegistryStatus::ValueUnreadable, 0}, Provider::Refuses, true, false}, // no value
        PasswordRow{found(0), Provider::Refuses, true, false},
        PasswordRow{found(1), Provider::Refuses, false, true},
        PasswordRow{found(1), Provider::Accepts, true, true},
        PasswordRow{found(1), Provider::AcceptsHighBitsOnly, false, true}, // only the low byte counts
        PasswordRow{found(0xFFFFFFFF), Provider::Refuses, false, true},     // negative: a password is set
        PasswordRow{found(5), Provider::Missing, true, true},
        PasswordRow{found(5), Provider::NoEntryPoint, true, true}));

// A full-screen saver with a password set and a provider whose answers the test queues.
struct PasswordSaver {
    // Leaves verifyAnswers to the caller, who fills it through the provider pointer after this
    // returns and before the first close query.
    void create(std::vector<std::string> arguments) {
        program.system.setRegistryValue(password::kDesktopKey, password::kUsePasswordValue, {RegistryStatus::Found, 1});
        provider = &program.system.addLibrary(kProviderPath);
        program.system.setArguments(std::move(arguments));
        window.emplace(program.app, program.system, context);
        program.app.createSaverForm(*window);
    }

    SaverProgram program;
    ProgramContext context;
    std::optional<TDesktopWindow> window;
    headless::FakeLibrary* provider = nullptr;
};

TEST(CloseQuery, OnlyTheSystemsSaverRunAsksForThePassword) {
    struct Row {
        std::vector<std::string> arguments;
        bool asks;
    };
    // The first argument after the program name decides, in either case and with either dash or
    // slash. It must match whole: "/s:1" and an empty argument do not ask, while no argument at
    // all does.
    const std::vector<Row> rows{
        {{}, true},                          {{"morravix.scr"}, true},        {{"morravix.scr", "/s"}, true},
        {{"morravix.scr", "-s", "x"}, true}, {{"morravix.scr", "/p", "5"}, false}, {{"morravix.scr", "/S"}, true},
        {{"morravix.scr", "-S"}, true},      {{"morravix.scr", "/P", "5"}, false}, {{"morravix.scr", "-a"}, false},     {{"morravix.scr", ""}, false},   {{"morravix.scr", "/s:1"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        PasswordSaver fresh;
        fresh.create(row.arguments);
        // The queued refusal separates the two outcomes: a run that asks ends with false, one that
        // does not leaves canClose true and the registry unread.
        fresh.provider->verifyAnswers = {0};
        bool canClose = true;
        fresh.window->FormCloseQuery(canClose);
        EXPECT_EQ(canClose, !row.asks);
        EXPECT_EQ(fresh.program.system.registryReads().size(), row.asks ? 1u : 0u);
    }
}

TEST(CloseQuery, ARefusedQueryRestartsTheMoveTolerance) {
    PasswordSaver saver;
    auto& program = saver.program;
    saver.create({program.executable(), "/s"});
    auto* provider = saver.provider;
    auto& window = saver.window;
    // Used up in order: the first query is refused, the second accepted.
    provider->verifyAnswers = {0, 1};
    for (int i = 0; i < 11; ++i) program.app.post(InputEvent::mouseMove()); // refused
    for (int i = 0; i < 10; ++i) program.app.post(InputEvent::mouseMove()); // absorbed again
    // Acts on a single idle call, after the 21 queued moves. The eleventh move asked and was
    // refused, which set the count to 0, and the other ten brought it back to 10.
    program.app.beforeIdle = [&](std::uint64_t idleCall) {
        if (idleCall != 1) return;
        EXPECT_FALSE(program.saverClosed());
        EXPECT_EQ(window->state().MouseMoveCount, 10);
        program.app.post(InputEvent::mouseMove()); // asks again, accepted
    };
    program.app.run();
    EXPECT_TRUE(program.saverClosed());
    EXPECT_EQ(program.system.registryReads().size(), 2u);
}

TEST(CloseQuery, CloseMessagesAndTheEndOfSessionTakeTheSameRoad) {
    PasswordSaver saver;
    auto& program = saver.program;
    saver.create({program.executable()});
    auto* provider = saver.provider;
    // The first end-session query and the close message are refused, the last query is accepted.
    // Only the two end-session queries leave an answer, hence false and true.
    provider->verifyAnswers = {0, 0, 1};
    program.app.post(InputEvent::queryEndSession());
    program.app.post(InputEvent::close());
    program.app.post(InputEvent::queryEndSession());
    program.app.run();
    EXPECT_EQ(program.app.endSessionAnswers(), (std::vector<bool>{false, true}));
    EXPECT_FALSE(program.saverClosed()); // the end-session query answers; it does not close
    EXPECT_EQ(program.system.registryReads().size(), 3u);
}

TEST(ProviderPath, JoinsTheSystemDirectoryWithOneBackslashAndNeverSearchesByBareName) {
    struct Row {
        std::string directory;
        std::string path;
    };
    // A directory that already ends in a backslash gets no second one. An empty directory gives an
    // empty path, not the bare file name.
    const std::vector<Row> rows{{"C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\SYSTEM\\PASSWORD.CPL"},
                                {"C:\\WINDOWS\\SYSTEM\\", "C:\\WINDOWS\\SYSTEM\\PASSWORD.CPL"},
                                {"C:\\", "C:\\PASSWORD.CPL"},
                                {"", ""}};
    for (const Row& row : rows) {
        EXPECT_EQ(password::systemLibraryPath(row.directory, "PASSWORD.CPL"), row.path) << row.directory;
    }
}

TEST(ProviderPath, AnUnknownSystemDirectoryCountsAsALibraryThatCannotBeLoaded) {
    SaverProgram program;
    program.system.setSystemDirectory("");
    // Registered under its bare name and set to refuse, so a load by that name would make the
    // check below fail.
    program.system.addLibrary("PASSWORD.CPL").verifyAnswers = {0};
    program.system.setRegistryValue(password::kDesktopKey, password::kUsePasswordValue, {RegistryStatus::Found, 1});
    program.system.setArguments({program.executable(), "/s"});
    ProgramContext context;
    TDesktopWindow window(program.app, program.system, context);
    program.app.createSaverForm(window);

    EXPECT_TRUE(window.VerifyPassword());
    EXPECT_TRUE(program.system.libraryEvents().empty());
    // Creation hides the cursor (-1); the check shows it (0) and hides it again (-1), though no
    // load is attempted.
    EXPECT_EQ(program.system.cursorHistory(), (std::vector<std::int32_t>{-1, 0, -1}));
}

} // namespace
} // namespace morravix::testing
