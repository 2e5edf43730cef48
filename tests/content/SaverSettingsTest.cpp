/*
 * Checks how saver settings are read from an ini file, how they are written back, and where that
 * file is looked for. The reading tests store text in a fresh temporary folder and compare the
 * parsed fields. The writing tests compare the file byte for byte and then read it back, so writer
 * and reader are held to the same format. The path tests differ by platform: outside Windows they
 * change environment variables, which belong to the whole process, so a scope object restores
 * them.
 */
#include "content/SaverSettings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "runtime/Errors.h"
#include "runtime/Paths.h"
#include "tests/support/TempFolder.h"

namespace morravix {
namespace {

using testing::readFile;
using testing::kNativeLineEnd;
using testing::TempFolder;


// The file holds a single key, so the fields it does not name come back as defaults. A stored text
// that is rejected therefore shows up as the default of its own field.
SaverSettings readStored(const TempFolder& folder, const std::string& key, const std::string& stored) {
    return ReadSettings(folder.write("morravix.ini", "[Morravix]\n" + key + "=" + stored + "\n"));
}

TEST(SaverSettings, NoFileGivesTheDefaults) {
    TempFolder folder;
    const SaverSettings s = ReadSettings(folder.file("morravix.ini"));
    EXPECT_EQ(s.Speed, 10);
    EXPECT_EQ(s.MorravixCnt, 5);
    EXPECT_EQ(s.DspMode, 0);
    EXPECT_TRUE(s.StopOnKey);
    EXPECT_TRUE(s.StopOnMouseMove);
    EXPECT_TRUE(s.StopOnMouseClick);
    EXPECT_EQ(s.scriptPath, "");
    // The literals above pin the default values themselves; this equality ties them to a
    // default-constructed struct, which the other tests use as their reference.
    EXPECT_EQ(s, SaverSettings{});
}

TEST(SaverSettings, EmptyOrForeignFileGivesTheDefaults) {
    TempFolder folder;
    // The bytes pass as a C string, so the fourth entry ends at its first NUL and the file holds
    // just FF FE 5B. The third shows that a key before any section header does not count.
    for (const char* bytes : {"", "[Other]\nSpeed=3\n", "Speed=3\n", "\xff\xfe[\0M\0", "[Morravix]\n"}) {
        EXPECT_EQ(ReadSettings(folder.write("morravix.ini", bytes)), SaverSettings{}) << bytes;
    }
}

TEST(SaverSettings, WritingTheDefaultsCreatesTheFileInOrder) {
    TempFolder folder;
    const std::string path = folder.file("morravix.ini");
    WriteSettings(path, SaverSettings{});
    std::string expected;
    // The order of keys is part of the expectation. A new file takes the platform's line end,
    // unlike an existing one, which keeps its own.
    for (const char* line : {"[Morravix]", "Speed=10", "MorravixCnt=5", "DspMode=0", "StopOnKey=1",
                             "StopOnMouseMove=1", "StopOnMouseClick=1", "Script="}) {
        expected += std::string(line) + kNativeLineEnd;
    }
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(ReadSettings(path), SaverSettings{});
}

struct StoredInteger {
    const char* stored;
    std::int32_t read;
};

// Without this overload gtest would dump the struct's raw bytes, a pointer among them, which tell
// the reader nothing and can change from run to run.
void PrintTo(const StoredInteger& c, std::ostream* out) {
    *out << ::testing::PrintToString(std::string(c.stored));
}

class StoredSpeed : public ::testing::TestWithParam<StoredInteger> {};

TEST_P(StoredSpeed, ReadsAsTheSaverSeesIt) {
    TempFolder folder;
    EXPECT_EQ(readStored(folder, "Speed", GetParam().stored).Speed, GetParam().read) << GetParam().stored;
}

// An expected 10 is the default, meaning the text was rejected: 1F has no hex prefix, 20ms has a
// tail, and 2147483648 is one past the 32-bit maximum. Hex may fill all 32 bits, so $FFFFFFFF
// wraps to -1.
INSTANTIATE_TEST_SUITE_P(Forms, StoredSpeed, ::testing::Values(
    StoredInteger{"0x1F", 31}, StoredInteger{"0X1f", 31}, StoredInteger{"$1f", 31},
    StoredInteger{"1F", 10}, StoredInteger{"20ms", 10}, StoredInteger{"0x", 10},
    StoredInteger{"-$10", 10}, StoredInteger{"$FFFFFFFF", -1}, StoredInteger{"2147483648", 10},
    StoredInteger{"2147483647", 2147483647}, StoredInteger{"-2147483648", INT32_MIN},
    StoredInteger{"  25  ", 25}, StoredInteger{"", 10}, StoredInteger{"5", 5}, StoredInteger{"0", 0}));

struct StoredFlag {
    const char* stored;
    bool read;
};

void PrintTo(const StoredFlag& c, std::ostream* out) {
    *out << ::testing::PrintToString(std::string(c.stored));
}

class StoredStopOnKey : public ::testing::TestWithParam<StoredFlag> {};

TEST_P(StoredStopOnKey, ReadsAsTheSaverSeesIt) {
    TempFolder folder;
    const SaverSettings s = readStored(folder, "StopOnKey", GetParam().stored);
    EXPECT_EQ(s.StopOnKey, GetParam().read) << GetParam().stored;
    // This key is absent from the file, so a flag stored for one must not leak into the other.
    EXPECT_TRUE(s.StopOnMouseMove);
}

// A flag is read as an integer, and whatever is not zero is true. Words such as false and no are
// not numbers, so they give the default, which is true.
INSTANTIATE_TEST_SUITE_P(Forms, StoredStopOnKey, ::testing::Values(
    StoredFlag{"0", false}, StoredFlag{"00", false}, StoredFlag{"$0", false}, StoredFlag{"0x0", false},
    StoredFlag{"-0", false}, StoredFlag{"1", true}, StoredFlag{"2", true}, StoredFlag{"-1", true},
    StoredFlag{"false", true}, StoredFlag{"no", true}, StoredFlag{"", true}));

// Reading does not clamp, so code that uses these fields has to cope with such numbers.
TEST(SaverSettings, ValuesOutsideTheDialogsRangesReachTheSaver) {
    TempFolder folder;
    EXPECT_EQ(readStored(folder, "MorravixCnt", "80").MorravixCnt, 80);
    EXPECT_EQ(readStored(folder, "DspMode", "2").DspMode, 2);
    EXPECT_EQ(readStored(folder, "Speed", "-5").Speed, -5);
}

TEST(SaverSettings, LongScriptIsReadAsItsFirst1023Characters) {
    TempFolder folder;
    std::string script = "C:\\scripts\\";
    while (script.size() < 1500) script += "abcdefghij";
    // The script grows from 11 characters in steps of 10 to 1501, so the cut at 1023 is really
    // exercised.
    EXPECT_EQ(readStored(folder, "Script", script).scriptPath, script.substr(0, 1023));
}

TEST(SaverSettings, WithNoScriptChosenTheBundledOnePlays) {
    SaverSettings chosen;
    chosen.scriptPath = "/home/a/walk.mvs";
    EXPECT_EQ(scriptToPlay(chosen, "/usr/share/morravix/samples/"), "/home/a/walk.mvs");
    EXPECT_EQ(scriptToPlay(SaverSettings{}, "/usr/share/morravix/samples/"), "/usr/share/morravix/samples/chick/chick.mvs");
    // The separators added after the folder follow the style of the folder passed in.
    EXPECT_EQ(scriptToPlay(SaverSettings{}, "C:\\Savers\\samples\\"), "C:\\Savers\\samples\\chick\\chick.mvs");
    // A run with no samples folder plays nothing.
    EXPECT_EQ(scriptToPlay(SaverSettings{}, ""), "");
}

TEST(SaverSettings, RoundTripKeepsValuesAndForeignLines) {
    TempFolder folder;
    // The section and its speed key match in any letter case, while the Speed under [Other] must
    // stay 99. Keys not yet present go after the section's last line, before the blank line that
    // precedes [Tail], and take the file's CR LF ends.
    const std::string before = "; written by hand\r\n[Other]\r\nSpeed=99\r\n\r\n[MORRAVIX]\r\n; keep me\r\n"
                               "Extra=yes\r\nspeed=7\r\n\r\n[Tail]\r\nx=1\r\n";
    const std::string path = folder.write("morravix.ini", before);
    // The path carries characters that mean something in an ini file, and non-ASCII text; they
    // must survive unquoted.
    const SaverSettings written{INT32_MIN, 50, 1, false, true, false, "C:\\my scripts\\踊る;=[x].mvs"};
    WriteSettings(path, written);
    EXPECT_EQ(ReadSettings(path), written);
    EXPECT_EQ(readFile(path), "; written by hand\r\n[Other]\r\nSpeed=99\r\n\r\n[MORRAVIX]\r\n; keep me\r\n"
                              "Extra=yes\r\nSpeed=-2147483648\r\nMorravixCnt=50\r\nDspMode=1\r\nStopOnKey=0\r\n"
                              "StopOnMouseMove=1\r\nStopOnMouseClick=0\r\nScript=C:\\my scripts\\踊る;=[x].mvs\r\n"
                              "\r\n[Tail]\r\nx=1\r\n");
    // A second write changes the values in place and adds nothing.
    const SaverSettings again{200, 1, 0, true, false, true, ""};
    // Each flag is flipped from the first write, and the empty path must leave a bare Script= line
    // instead of removing it.
    WriteSettings(path, again);
    EXPECT_EQ(ReadSettings(path), again);
    EXPECT_EQ(readFile(path), "; written by hand\r\n[Other]\r\nSpeed=99\r\n\r\n[MORRAVIX]\r\n; keep me\r\n"
                              "Extra=yes\r\nSpeed=200\r\nMorravixCnt=1\r\nDspMode=0\r\nStopOnKey=1\r\n"
                              "StopOnMouseMove=0\r\nStopOnMouseClick=1\r\nScript=\r\n\r\n[Tail]\r\nx=1\r\n");
}

TEST(SaverSettings, RefusedWriteNamesTheSettingsFile) {
    TempFolder folder;
    // A plain file stands where a folder is needed, so the write fails whatever rights the user
    // has.
    const std::string blocker = folder.write("plain", "x");
    const std::string path = (std::filesystem::path(blocker) / "morravix.ini").string();
    try {
        WriteSettings(path, SaverSettings{});
        ADD_FAILURE() << "the write did not fail";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), pathForDisplay(absolutePath(path)) + " に書き込めません");
    }
}

TEST(SettingsFile, IsBesideTheExecutableWhenItExists) {
    TempFolder folder;
    const std::string exe = folder.write("morravix.scr", "");
    const std::string ini = folder.write("morravix.ini", "");
    // The ini is empty: its existence decides, not its content.
    EXPECT_EQ(SettingsFilePath(exe), ini);
}

#ifdef _WIN32
TEST(SettingsFile, IsAlwaysBesideTheExecutableOnWindows) {
    // The folder does not exist, so the answer cannot depend on finding a file there.
    EXPECT_EQ(SettingsFilePath("C:\\no\\such\\folder\\morravix.scr"), "C:\\no\\such\\folder\\morravix.ini");
}
#else
// Sets an environment variable for the test's life and puts the old value back.
class ScopedEnvironment {
public:
    // The old value is copied before the change, because setenv may invalidate the pointer getenv
    // returned. The name is kept as a bare pointer and must outlive the object; the callers pass
    // literals.
    ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ~ScopedEnvironment() { set(old_); }
    // A copy would restore the variable a second time, perhaps after a later change.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // No value means the variable is removed, which differs from setting it to an empty string.
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SettingsFile, OtherwiseInTheUsersConfigurationFolder) {
    TempFolder folder;
    const std::string exe = folder.write("morravix", "");
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", folder.root() + "/config");
        EXPECT_EQ(SettingsFilePath(exe), folder.root() + "/config/morravix/morravix.ini");
    }
    // An empty XDG_CONFIG_HOME counts as unset, so both rounds fall back to .config under HOME.
    for (const std::optional<std::string>& unset : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        ScopedEnvironment config("XDG_CONFIG_HOME", unset);
        ScopedEnvironment home("HOME", folder.root() + "/home");
        EXPECT_EQ(SettingsFilePath(exe), folder.root() + "/home/.config/morravix/morravix.ini");
    }
}

TEST(SettingsFile, WritingThereMakesTheFolder) {
    TempFolder folder;
    const std::string exe = folder.write("morravix", "");
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.root() + "/config");
    const std::string path = SettingsFilePath(exe);
    SaverSettings settings;
    settings.Speed = 42;
    // Neither config nor the folder inside it exists yet, so the write has to create both levels.
    WriteSettings(path, settings);
    EXPECT_TRUE(fileExists(folder.root() + "/config/morravix/morravix.ini"));
    // The path is worked out again, showing that a later run finds what this one wrote.
    EXPECT_EQ(ReadSettings(SettingsFilePath(exe)).Speed, 42);
}
#endif

} // namespace
} // namespace morravix
