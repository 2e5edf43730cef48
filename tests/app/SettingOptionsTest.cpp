// Setting options on the command line of a host that passes them (xscreensaver): the saver
// window takes them over the settings file, however it is made, and the file stays as it
// was; a host that passes switches only (Windows) leaves them unread, and the settings
// dialog always shows the file.
#include <algorithm>
#include <optional>
#include <type_traits>

#include <gtest/gtest.h>

#include "DeskTop/TDesktopWindow.h"
#include "MvSet/TMorravixPramSet.h"
#include "content/SettingOptions.h"
#include "runtime/CommandLine.h"
#include "runtime/IntegerText.h"
#include "tests/support/SaverProgram.h"

namespace morravix::testing {
namespace {

constexpr const char* kFile = "[Morravix]\nSpeed=40\nMorravixCnt=3\nDspMode=0\nStopOnKey=1\n";

struct Seen {
    SaverSettings settings; // as the saver window acts on them
    std::int32_t mostFigures = 0;
};

// Runs `commandLine` (after the program's path, "<host>" for a host window) as `host` passes
// it, on a screen (or host window) with room for a dozen of the empty strip's 64 x 64 boxes.
Seen runSaver(SaverProgram& program, std::string commandLine, HostCommandLine host) {
    program.system.setScreen(markedScreen(800, 600));
    program.app.stopAfterIdleCalls(1000);
    if (const auto at = commandLine.find("<host>"); at != std::string::npos) {
        commandLine.replace(at, 6, std::to_string(program.app.createHostWindow({10, 20, 650, 500})));
    }
    Seen seen;
    program.app.beforeIdle = [&](std::uint64_t) {
        const SaverState& state = dynamic_cast<TDesktopWindow&>(program.app.saverForm()->events()).state();
        seen.settings = state.settings;
        seen.mostFigures = std::max(seen.mostFigures, state.SpriteCount);
    };
    program.system.setArguments(splitCommandLine("morravix " + commandLine));
    EXPECT_EQ(MorravixMain(program.app, program.system, host), 0);
    return seen;
}

struct RunRow {
    const char* commandLine;
    HostCommandLine host;
    std::int32_t speed, count, mode;
    bool stopOnKey;
};

class SettingOptionsRun : public ::testing::TestWithParam<RunRow> {};

TEST_P(SettingOptionsRun, TheSaverWindowActsOnThemAndTheFileStaysAsItWas) {
    const RunRow& row = GetParam();
    SaverProgram program;
    const std::string file = program.writeSettings(kFile);
    const Seen seen = runSaver(program, row.commandLine, row.host);
    EXPECT_EQ(seen.settings.Speed, row.speed);
    EXPECT_EQ(seen.settings.MorravixCnt, row.count);
    EXPECT_EQ(seen.settings.DspMode, row.mode);
    EXPECT_EQ(seen.settings.StopOnKey, row.stopOnKey);
    EXPECT_EQ(seen.mostFigures, row.count);
    EXPECT_EQ(readFile(file), kFile);
}

constexpr auto kXScreenSaver = HostCommandLine::WithSettingOptions;
constexpr auto kWindows = HostCommandLine::SwitchOnly;

INSTANTIATE_TEST_SUITE_P(
    CommandLines, SettingOptionsRun,
    ::testing::Values(
        RunRow{"-root -count 12 -mode b -speed 500 --window-id 0x2a00007", kXScreenSaver, 200, 12, 1, true},
        RunRow{"/s -count 12 -mode b", kXScreenSaver, 40, 12, 1, true},
        RunRow{"-count 7", kXScreenSaver, 40, 7, 0, true},
        // A preview takes them too, and still clears its stops.
        RunRow{"/p <host> -count 9 -speed 20", kXScreenSaver, 20, 9, 0, false},
        // Windows' host never passes them: the file holds.
        RunRow{"/s -count 12 -mode b", kWindows, 40, 3, 0, true},
        RunRow{"-count 12", kWindows, 40, 3, 0, true}));

TEST(SettingOptionsDialog, ShowsTheFileAndWritesNoOptionBack) {
    SaverProgram program;
    const std::string file = program.writeSettings(kFile);
    program.app.beforeIdle = [&](std::uint64_t) {
        headless::HeadlessDialogForm* dialog = program.app.dialogForm();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->scrollPosition(TMorravixPramSet::kMorravixCntSB), 3);
        EXPECT_EQ(dialog->radioIndex(TMorravixPramSet::kDspModeRG), 0);
        dialog->click(TMorravixPramSet::kOkBtn);
    };
    program.system.setArguments(splitCommandLine("morravix /c -count 12 -mode b"));
    EXPECT_EQ(MorravixMain(program.app, program.system, kXScreenSaver), 0);
    EXPECT_NE(readFile(file).find("MorravixCnt=3"), std::string::npos);
    EXPECT_NE(readFile(file).find("DspMode=0"), std::string::npos);
}

// The options hold their numbers to the dialog's scroll bars, so neither offers what the
// other refuses.
TEST(SettingOptionsRanges, AreTheDialogsScrollBarRanges) {
    const DialogLayout& layout = MorravixPramSetLayout();
    const auto barOf = [](std::int32_t SaverSettings::*member) {
        return member == &SaverSettings::Speed ? TMorravixPramSet::kSpeedSB : TMorravixPramSet::kMorravixCntSB;
    };
    int numbers = 0;
    const auto compare = [&](const auto& option) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(option)>, NumberOption>) {
            const auto bar = std::ranges::find(layout.controls, barOf(option.member), &ControlSpec::name);
            ASSERT_NE(bar, layout.controls.end()) << option.name;
            EXPECT_EQ(bar->minimum, option.minimum) << option.name;
            EXPECT_EQ(bar->maximum, option.maximum) << option.name;
            ++numbers;
        }
    };
    std::apply([&](const auto&... option) { (compare(option), ...); }, kSettingOptions);
    EXPECT_EQ(numbers, 2);
}

// The tag of the page (app/xscreensaver/morravix.xml) that holds `text`, or nothing.
std::string tagHolding(const std::string& page, const std::string& text) {
    const std::size_t at = page.find(text);
    if (at == std::string::npos) return {};
    const std::size_t start = page.rfind('<', at);
    return page.substr(start, page.find('>', at) - start);
}

std::optional<std::int32_t> attribute(const std::string& tag, const std::string& name) {
    const std::size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos) return std::nullopt;
    const std::size_t start = at + name.size() + 3;
    return parseInteger(tag.substr(start, tag.find('"', start) - start));
}

// xscreensaver's page offers every option with the settings file's default as its own (a
// control at its default passes nothing) and the dialog's ranges.
TEST(SettingOptionsPage, OffersEveryOptionWithTheFilesDefaultAndTheRange) {
    const std::string page = readFile(MORRAVIX_SETTINGS_PAGE);
    ASSERT_FALSE(page.empty());
    const auto compare = [&](const auto& option) {
        using Option = std::remove_cvref_t<decltype(option)>;
        const std::string name = option.name;
        if constexpr (std::is_same_v<Option, NumberOption>) {
            const std::string tag = tagHolding(page, "arg=\"" + name + " %\"");
            ASSERT_TRUE(tag.starts_with("<number")) << name;
            EXPECT_EQ(attribute(tag, "low"), option.minimum) << name;
            EXPECT_EQ(attribute(tag, "high"), option.maximum) << name;
            EXPECT_EQ(attribute(tag, "default"), settingDefault(option.member)) << name;
        } else if constexpr (std::is_same_v<Option, ChoiceOption>) {
            // The default's choice passes nothing; each other one passes its word.
            const std::int32_t fallback = settingDefault(option.member);
            for (std::size_t index = 0; index < option.words.size(); ++index) {
                const std::string tag = tagHolding(page, "arg-set=\"" + name + " " + option.words[index] + "\"");
                EXPECT_EQ(!tag.empty(), static_cast<std::int32_t>(index) != fallback) << name << " " << option.words[index];
                if (!tag.empty()) {
                    EXPECT_TRUE(tag.starts_with("<option")) << tag;
                }
            }
        } else {
            EXPECT_TRUE(tagHolding(page, "arg=\"" + name + " %\"").starts_with("<file")) << name;
            EXPECT_EQ(settingDefault(option.member), "");
        }
    };
    std::apply([&](const auto&... option) { (compare(option), ...); }, kSettingOptions);
}

} // namespace
} // namespace morravix::testing
