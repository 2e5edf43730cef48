// Runs the built morravix-check on settings files written to disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"
#include "tools/check/Json.h"

namespace morravix {
namespace {

using testing::readFile;
using testing::TempFolder;

// Adds standard error to what testing::ToolRun holds. Unqualified, the name means this type,
// because only readFile and TempFolder are brought in from the testing namespace.
struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

#ifdef _WIN32
// A Windows path cannot contain a double quote, so nothing inside needs escaping.
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}
#else
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            // Nothing can be escaped within single quotes, so the quote is closed, an escaped one
            // is added and a new one is opened: it's becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}
#endif

// Runs `tool` with the arguments (on Linux after an environment prefix such as "HOME=x").
ToolRun runTool(const TempFolder& scratch, const std::string& arguments, const std::string& environment = "",
                const std::string& tool = MORRAVIX_CHECK_TOOL) {
    // The pipe carries standard output alone, so standard error goes to a file in the scratch
    // folder. Each run there overwrites it, and a test must not use that name for its own input.
    const std::string errFile = scratch.file("stderr.txt");
    const testing::ToolRun printed = testing::runTool(environment + " " + quoted(tool) + " " + arguments + " 2>" + quoted(errFile));
    ToolRun run{printed.exitCode, printed.output, {}};
    // The tool has ended by now, since closing the pipe waits for it, so the file is complete.
    run.err = readFile(errFile);
    return run;
}

// Spells out the expected line by hand, in the order the tool must print it. `scriptJson` is
// inserted as it is, so the caller supplies the quotes and escapes. readFrom relies on the text
// ending in a brace and a line feed.
std::string settingsJson(int speed, int count, int mode, bool key, bool move, bool click, const std::string& scriptJson) {
    auto flag = [](bool b) { return b ? "true" : "false"; };
    return "{\"Speed\":" + std::to_string(speed) + ",\"MorravixCnt\":" + std::to_string(count) +
           ",\"DspMode\":" + std::to_string(mode) + ",\"StopOnKey\":" + flag(key) + ",\"StopOnMouseMove\":" +
           flag(move) + ",\"StopOnMouseClick\":" + flag(click) + ",\"Script\":" + scriptJson + "}\n";
}

// Also the expected result wherever a stored value cannot be read and the default takes its place.
const std::string kDefaultsJson = settingsJson(10, 5, 0, true, true, true, "\"\"");

// `json` with the file it was read from and the notes (a JSON array) after the settings.
std::string readFrom(const std::string& json, const std::string& file, const std::string& notes = "[]") {
    // Cuts the closing brace and line feed, adds the two members and closes the object again.
    // jsonString escapes the path, which matters for the backslashes of a Windows one.
    return json.substr(0, json.size() - 2) + ",\"File\":" + jsonString(file) + ",\"Notes\":" + notes + "}\n";
}

// `notes` also decides the exit code the test expects: 0 for the empty array, 1 for anything else.
struct FileCase {
    const char* name;
    std::string lines; // after the [Morravix] header
    std::string json;
    std::string notes = "[]";
};

// Found by GoogleTest through the argument's namespace, so a failure shows the case's name rather
// than a dump of its bytes.
void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

class CheckSettingsJson : public ::testing::TestWithParam<FileCase> {};

TEST_P(CheckSettingsJson, PrintsWhatTheSaverReads) {
    TempFolder folder;
    const std::string file = folder.write("morravix.ini", "[Morravix]\n" + GetParam().lines);
    const ToolRun run = runTool(folder, "settings --json " + quoted(file));
    // A note says the saver reads less than the file holds.
    EXPECT_EQ(run.exitCode, GetParam().notes == "[]" ? 0 : 1) << run.err;
    // Compares the whole output, so a changed member order or a stray line fails as well as a
    // wrong value.
    EXPECT_EQ(run.out, readFrom(GetParam().json, file, GetParam().notes));
}

// Longer than the 1023 bytes the saver reads, so the expected JSON holds a shortened script and a
// note.
const std::string kLongScript = std::string(1100, 'p');

// Numbers may be decimal or hexadecimal after 0x, 0X or $, so 0x1F and $1f both give 31. Eight
// hexadecimal F digits fill 32 bits and read as -1, while 2147483648 is one above the largest
// signed value and falls back to the default 10. A flag is false for a zero in any of these forms
// (00, 0x0) and true for other numbers, -1 included; words and an empty value leave the default,
// true. The closing lambda names the tests, so case names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(StoredValues, CheckSettingsJson, ::testing::Values(
    FileCase{"Hex0x", "Speed=0x1F\n", settingsJson(31, 5, 0, true, true, true, "\"\"")},
    FileCase{"Hex0X", "Speed=0X1f\n", settingsJson(31, 5, 0, true, true, true, "\"\"")},
    FileCase{"HexDollar", "Speed=$1f\n", settingsJson(31, 5, 0, true, true, true, "\"\"")},
    FileCase{"HexWithoutMark", "Speed=1F\n", kDefaultsJson},
    FileCase{"TrailingLetters", "Speed=20ms\n", kDefaultsJson},
    FileCase{"BareOx", "Speed=0x\n", kDefaultsJson},
    FileCase{"SignThenDollar", "Speed=-$10\n", kDefaultsJson},
    FileCase{"AllOnes", "Speed=$FFFFFFFF\n", settingsJson(-1, 5, 0, true, true, true, "\"\"")},
    FileCase{"OutOfRange", "Speed=2147483648\n", kDefaultsJson},
    FileCase{"Largest", "Speed=2147483647\n", settingsJson(2147483647, 5, 0, true, true, true, "\"\"")},
    FileCase{"FlagsOff", "StopOnKey=0\nStopOnMouseMove=00\nStopOnMouseClick=0x0\n",
             settingsJson(10, 5, 0, false, false, false, "\"\"")},
    FileCase{"FlagsOn", "StopOnKey=2\nStopOnMouseMove=-1\nStopOnMouseClick=1\n", kDefaultsJson},
    FileCase{"FlagWords", "StopOnKey=false\nStopOnMouseMove=no\nStopOnMouseClick=\n", kDefaultsJson},
    FileCase{"CountAboveTable", "MorravixCnt=80\n", settingsJson(10, 80, 0, true, true, true, "\"\"")},
    FileCase{"ModeTwo", "DspMode=2\n", settingsJson(10, 5, 2, true, true, true, "\"\"")},
    FileCase{"LongScript", "Script=" + kLongScript + "\n",
             settingsJson(10, 5, 0, true, true, true, "\"" + kLongScript.substr(0, 1023) + "\""),
             "[\"Script is 1100 bytes long: the saver reads only its first 1023\"]"},
    FileCase{"WindowsScript", "Script=C:\\scripts\\walk.mvs\r\n",
             settingsJson(10, 5, 0, true, true, true, R"("C:\\scripts\\walk.mvs")")}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// Linux paths are UTF-8; on Windows they are bytes of the ANSI code page.
INSTANTIATE_TEST_SUITE_P(Utf8Script, CheckSettingsJson, ::testing::Values(
    FileCase{"NonAsciiScript", "Script=/home/u/踊る \"x\".mvs\n",
             settingsJson(10, 5, 0, true, true, true, R"("/home/u/\u8e0a\u308b \"x\".mvs")")},
    FileCase{"InvalidUtf8Script", "Script=\x95\x5c\xff.mvs\n",
             settingsJson(10, 5, 0, true, true, true, R"("\ufffd\\\ufffd.mvs")")}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

TEST(CheckSettings, MissingFileGivesTheDefaults) {
    TempFolder folder;
    // The option comes after the file name here and before it in the parameterised test; both
    // orders must work.
    const ToolRun run = runTool(folder, "settings " + quoted(folder.file("none.ini")) + " --json");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, readFrom(kDefaultsJson, folder.file("none.ini")));
    // Reading the settings must not create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(folder.file("none.ini")));
}

TEST(CheckSettings, TextFormNamesTheFileAndEveryValue) {
    // The test program selects Japanese at start; the tool inherits this change because it runs as
    // a child process.
    const testing::ScopedEnvironment english("MORRAVIX_LANG", "en");
    TempFolder folder;
    const std::string file = folder.write("m.ini", "[Morravix]\nSpeed=0x20\nStopOnKey=0\nScript=/s/a.mvs\n");
    const ToolRun run = runTool(folder, "settings " + quoted(file));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "file: " + file + "\nSpeed=32\nMorravixCnt=5\nDspMode=0\nStopOnKey=false\n"
                       "StopOnMouseMove=true\nStopOnMouseClick=true\nScript=/s/a.mvs\n");
    // 1024 is the shortest length that loses a byte, so this pins the limit exactly.
    const std::string cut = folder.write("cut.ini", "[Morravix]\nScript=" + std::string(1024, 'x') + "\n");
    const ToolRun cutRun = runTool(folder, "settings " + quoted(cut));
    EXPECT_EQ(cutRun.exitCode, 1);
    EXPECT_NE(cutRun.out.find("\nnote: Script is 1024 bytes long: the saver reads only its first 1023\n"), std::string::npos)
        << cutRun.out;
    const ToolRun missing = runTool(folder, "settings " + quoted(folder.file("none.ini")));
    // Only the first line is compared, which must mark the file as missing after its path.
    EXPECT_EQ(missing.out.substr(0, missing.out.find('\n')), "file: " + folder.file("none.ini") + " (missing: defaults)");

    // Guards are destroyed in reverse order: this one puts "en" back, then the first restores the
    // value from before the test.
    const testing::ScopedEnvironment japanese("MORRAVIX_LANG", "ja");
    const ToolRun missingJa = runTool(folder, "settings " + quoted(folder.file("none.ini")));
    EXPECT_EQ(missingJa.out.substr(0, missingJa.out.find('\n')), "ファイル: " + folder.file("none.ini") + " (ありません: 既定値)");
}

// The tool is copied into the temporary folder because it looks beside its own executable when no
// file is named. Running it in place would depend on whatever settings lie in the build folder.
TEST(CheckSettings, DefaultFileIsTheOneASaverBesideTheToolUses) {
    TempFolder folder;
    // Taking the name from the built path keeps an extension such as .exe.
    const std::string tool = folder.file(std::filesystem::path(MORRAVIX_CHECK_TOOL).filename().string());
    std::filesystem::copy_file(MORRAVIX_CHECK_TOOL, tool);
    folder.write("morravix.ini", "[Morravix]\nSpeed=88\n");
    const ToolRun run = runTool(folder, "settings --json", "", tool);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, readFrom(settingsJson(88, 5, 0, true, true, true, "\"\""), folder.file("morravix.ini")));
}

#ifndef _WIN32
// The copied tool has no settings file beside it, so it must go on to the folder under
// XDG_CONFIG_HOME. The variable is given as a prefix to the command, which is POSIX shell syntax
// and sets it for that one run.
TEST(CheckSettings, WithoutAFileBesideItTheUsersConfigurationFolder) {
    TempFolder folder;
    const std::string tool = folder.file("morravix-check");
    std::filesystem::copy_file(MORRAVIX_CHECK_TOOL, tool);
    const std::string config = folder.root() + "/config";
    std::filesystem::create_directories(config + "/morravix");
    folder.write("config/morravix/morravix.ini", "[Morravix]\nSpeed=77\n");
    const ToolRun run = runTool(folder, "settings --json", "XDG_CONFIG_HOME=" + quoted(config), tool);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, readFrom(settingsJson(77, 5, 0, true, true, true, "\"\""), config + "/morravix/morravix.ini"));
}
#endif

TEST(CheckSettings, HelpShowsBothCommandsAndTheExitCodes) {
    const testing::ScopedEnvironment english("MORRAVIX_LANG", "en");
    TempFolder folder;
    for (const char* help : {"-h", "--help"}) {
        const ToolRun run = runTool(folder, help);
        EXPECT_EQ(run.exitCode, 0) << help;
        // Help that was asked for goes to standard output with exit code 0, whereas bad arguments
        // print the usage to standard error with code 2.
        EXPECT_EQ(run.out, "usage: morravix-check settings [--json] [FILE]\n"
                           "       morravix-check script [--json] [--frames DIR] FILE\n"
                           "exit code: 0 the file loads as it reads, 1 a note or an error says it does not, 2 bad arguments\n");
    }
}

TEST(CheckSettings, BadArgumentsGiveTheUsage) {
    TempFolder folder;
    for (const auto& [language, usage] : {std::pair{"en", "usage: morravix-check settings"},
                                          std::pair{"ja", "使い方: morravix-check settings"}}) {
        // Made anew in each pass, so the previous language is restored before the next is chosen.
        const testing::ScopedEnvironment chosen("MORRAVIX_LANG", language);
        // In turn: no command, an unknown command, an unknown long option, one file too many, and
        // an unknown short option.
        for (const char* arguments : {"", "nosuch", "settings --bogus", "settings a.ini b.ini", "settings -j"}) {
            const ToolRun run = runTool(folder, arguments);
            EXPECT_EQ(run.exitCode, 2) << arguments;
            // Standard output must stay empty, so that a caller reading JSON from it never
            // receives the usage text instead.
            EXPECT_EQ(run.out, "") << arguments;
            EXPECT_NE(run.err.find(usage), std::string::npos) << arguments << ": " << run.err;
        }
    }
}

} // namespace
} // namespace morravix
