// The setting options of xscreensaver's command lines: what each one sets, the ranges they
// are held to, and what is passed over.
#include <gtest/gtest.h>

#include "content/SettingOptions.h"
#include "runtime/CommandLine.h"

namespace morravix {
namespace {

// Settings as a file might hold them, every value away from what the options below set.
SaverSettings fromFile() {
    SaverSettings settings;
    settings.Speed = 40;
    settings.MorravixCnt = 7;
    settings.DspMode = 0;
    settings.StopOnKey = false;
    settings.scriptPath = "/home/user/file.mvs";
    return settings;
}

struct OptionRow {
    const char* commandLine; // after the program's path
    std::int32_t speed, count, mode;
    const char* script;
};

class SettingOptionsTest : public ::testing::TestWithParam<OptionRow> {};

TEST_P(SettingOptionsTest, OverrideTheFileValuesTheyName) {
    const OptionRow& row = GetParam();
    SaverSettings settings = fromFile();
    ApplySettingOptions(splitCommandLine(std::string("morravix ") + row.commandLine), settings);

    SaverSettings expected = fromFile();
    expected.Speed = row.speed;
    expected.MorravixCnt = row.count;
    expected.DspMode = row.mode;
    expected.scriptPath = row.script;
    EXPECT_EQ(settings, expected) << row.commandLine;
}

constexpr const char* kFileScript = "/home/user/file.mvs";

INSTANTIATE_TEST_SUITE_P(
    CommandLines, SettingOptionsTest,
    ::testing::Values(
        // None: the file's values.
        OptionRow{"", 40, 7, 0, kFileScript}, OptionRow{"-root", 40, 7, 0, kFileScript},
        OptionRow{"/s", 40, 7, 0, kFileScript},
        // Each alone, and all together beside the host's own switches.
        OptionRow{"-speed 25", 25, 7, 0, kFileScript}, OptionRow{"-count 12", 40, 12, 0, kFileScript},
        OptionRow{"-mode b", 40, 7, 1, kFileScript}, OptionRow{"-script /tmp/other.mvs", 40, 7, 0, "/tmp/other.mvs"},
        OptionRow{"-root -count 12 -mode b -speed 5 -script \"/tmp/a b.mvs\" --window-id 0x2a00007", 5, 12, 1,
                  "/tmp/a b.mvs"},
        OptionRow{"/s -count 3", 40, 3, 0, kFileScript},
        // Two hyphens, as xscreensaver's own pages write them; the mode word in capitals.
        OptionRow{"--count 9 --mode B", 40, 9, 1, kFileScript},
        OptionRow{"-mode a", 40, 7, 0, kFileScript},
        // Held to the dialog's ranges.
        OptionRow{"-speed 1 -count 0", 5, 1, 0, kFileScript}, OptionRow{"-speed 500 -count 80", 200, 50, 0, kFileScript},
        OptionRow{"-speed -7 -count -2147483648", 5, 1, 0, kFileScript},
        OptionRow{"-count $1F", 40, 31, 0, kFileScript},
        // Values that do not fit leave the file's value; the value is taken all the same.
        OptionRow{"-count many -speed 20ms -mode c", 40, 7, 0, kFileScript},
        OptionRow{"-count 2147483648 -mode", 40, 7, 0, kFileScript},
        OptionRow{"-count -speed 30", 40, 7, 0, kFileScript},
        // The later of two wins; unknown options and stray words are passed over.
        OptionRow{"-count 3 -count 4", 40, 4, 0, kFileScript},
        OptionRow{"-fps -delay 20000 12 -counts 3 -Count 3 count 3", 40, 7, 0, kFileScript},
        // An empty path is a path all the same: no script.
        OptionRow{"-script \"\"", 40, 7, 0, ""}));

// What the Linux saver refuses outside xscreensaver, and passes over with a line under it.
TEST(SettingOptionProblems, NameEachArgumentTheOptionsPassOver) {
    struct Row {
        const char* commandLine; // after the program's path
        std::vector<std::string> problems;
    };
    const Row rows[] = {
        {"", {}},
        {"-count 12 --mode B -speed $10 -script \"/tmp/a b.mvs\"", {}},
        {"-count 99", {}}, // held to the range, not refused
        {"-count abc", {"-count wants a whole number, not 'abc'"}},
        {"-mode c", {"-mode wants a or b, not 'c'"}},
        {"--mode c", {"-mode wants a or b, not 'c'"}},
        {"-count", {"-count needs a value"}},
        {"--hlep", {"unknown switch or option '--hlep'"}},
        {"/x", {"unknown switch or option '/x'"}},
        {"-count 3 stray -fps", {"unknown switch or option 'stray'", "unknown switch or option '-fps'"}},
        // An option takes the next argument whatever it is.
        {"-script -count", {}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> problems;
        for (const Message& problem : SettingOptionProblems(splitCommandLine(std::string("morravix ") + row.commandLine))) {
            problems.push_back(problem.text(Language::English));
        }
        EXPECT_EQ(problems, row.problems) << row.commandLine;
    }
}

} // namespace
} // namespace morravix
