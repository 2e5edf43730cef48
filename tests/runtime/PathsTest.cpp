/*
 * Checks how path strings are split and given a new extension, first under explicit Windows and
 * POSIX rules, then through functions that ask the running system. The rule tests work on text
 * alone, so their paths need not exist. The native tests use a temporary folder, the test
 * executable and the working folder.
 */
#include "runtime/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempFolder.h"

namespace morravix {
namespace {

// One row serves both functions with the same path. The expected folder keeps its trailing
// separator, so folder plus file name gives the path back.
struct PathCase {
    const char* path;
    const char* folder; // extractFilePath
    const char* ini;    // changeFileExt(".ini")
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(std::string(c.path));
}

class WindowsPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(WindowsPaths, SplitAtBackslashOrColonStepOverDoubleByteCharacters) {
    const auto& c = GetParam();
    EXPECT_EQ(extractFilePath(c.path, kWindowsShiftJisRules), c.folder);
    EXPECT_EQ(changeFileExt(c.path, ".ini", kWindowsShiftJisRules), c.ini);
}

// Only a dot after the last separator starts an extension, and the last such dot counts: "a.b.c"
// becomes "a.b.ini", while "C:\dir.d\morravix" just gains ".ini". A slash does not separate here,
// so "C:/dir/a.scr" has the folder "C:". One literal is split before "b" because the hex escape
// would otherwise take that letter as another digit.
INSTANTIATE_TEST_SUITE_P(ShiftJis, WindowsPaths, ::testing::Values(
    PathCase{"C:\\dir\\morravix.scr", "C:\\dir\\", "C:\\dir\\morravix.ini"},
    PathCase{"C:\\dir.d\\morravix", "C:\\dir.d\\", "C:\\dir.d\\morravix.ini"},
    PathCase{"C:morravix.scr", "C:", "C:morravix.ini"},
    PathCase{"morravix", "", "morravix.ini"},
    PathCase{"a.b.c", "", "a.b.ini"},
    PathCase{"C:\\dir\\.scr", "C:\\dir\\", "C:\\dir\\.ini"},
    PathCase{"C:\\dir\\", "C:\\dir\\", "C:\\dir\\.ini"},
    PathCase{"", "", ".ini"},
    PathCase{"C:/dir/a.scr", "C:", "C:/dir/a.ini"},
    // \x95\x5C is one character whose second byte is the code of "\".
    PathCase{"C:\\\x95\x5C\\a.scr", "C:\\\x95\x5C\\", "C:\\\x95\x5C\\a.ini"},
    PathCase{"C:\\dir\\\x95\x5C", "C:\\dir\\", "C:\\dir\\\x95\x5C.ini"},
    PathCase{"C:\\x\\a.\x95\x5C" "b", "C:\\x\\", "C:\\x\\a.ini"},
    PathCase{"C:\\\x83\x5C\x83\x74\x83\x67.scr", "C:\\", "C:\\\x83\x5C\x83\x74\x83\x67.ini"},
    // Half-width katakana (0xA1-0xDF) are single bytes.
    PathCase{"C:\\\xB1\\a.scr", "C:\\\xB1\\", "C:\\\xB1\\a.ini"},
    // A lead byte at the very end has no trail byte to take.
    PathCase{"C:\\a\\b\x95", "C:\\a\\", "C:\\a\\b\x95.ini"}));

class PosixPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(PosixPaths, SplitAtSlashOnly) {
    const auto& c = GetParam();
    EXPECT_EQ(extractFilePath(c.path, kPosixRules), c.folder);
    EXPECT_EQ(changeFileExt(c.path, ".ini", kPosixRules), c.ini);
}

// Backslash and colon are ordinary characters under these rules: "C:x.scr" has no folder, and
// "/a/b\c.d" loses only ".d".
INSTANTIATE_TEST_SUITE_P(Utf8, PosixPaths, ::testing::Values(
    PathCase{"/usr/bin/morravix", "/usr/bin/", "/usr/bin/morravix.ini"},
    PathCase{"/a.b/c", "/a.b/", "/a.b/c.ini"},
    PathCase{"/a/b.scr", "/a/", "/a/b.ini"},
    PathCase{"/a/b\\c.d", "/a/", "/a/b\\c.ini"},
    PathCase{"C:x.scr", "", "C:x.ini"},
    PathCase{"/\xe3\x83\x9e.scr/x", "/\xe3\x83\x9e.scr/", "/\xe3\x83\x9e.scr/x.ini"},
    PathCase{"rel/x", "rel/", "rel/x.ini"}));

TEST(Paths, ChangeFileExtTakesAnyExtension) {
    EXPECT_EQ(changeFileExt("C:\\a\\b.scr", ".mvs", kWindowsShiftJisRules), "C:\\a\\b.mvs");
    // An empty extension removes the dot as well.
    EXPECT_EQ(changeFileExt("C:\\a\\b.scr", "", kWindowsShiftJisRules), "C:\\a\\b");
}

TEST(Paths, ShiftJisLeadBytes) {
    struct Case {
        unsigned byte;
        bool lead;
    };
    // The values sit on both sides of each edge of the two lead ranges, 0x81-0x9F and 0xE0-0xFC.
    // 0x5C can be a trail byte but is no lead byte.
    for (const Case& c : {Case{0x00, false}, Case{0x5C, false}, Case{0x7F, false}, Case{0x80, false},
                          Case{0x81, true}, Case{0x95, true}, Case{0x9F, true}, Case{0xA0, false},
                          Case{0xB1, false}, Case{0xDF, false}, Case{0xE0, true}, Case{0xFC, true},
                          Case{0xFD, false}, Case{0xFF, false}}) {
        EXPECT_EQ(isShiftJisLeadByte(static_cast<unsigned char>(c.byte)), c.lead) << std::hex << c.byte;
    }
}

TEST(NativePaths, FileExistsOnlyForFiles) {
    testing::TempFolder folder;
    const std::string file = folder.write("f.txt", "x");
    EXPECT_TRUE(fileExists(file));
    // The folder does exist, so this shows that existence alone is not enough.
    EXPECT_FALSE(fileExists(folder.root()));
    EXPECT_FALSE(fileExists(folder.file("missing.txt")));
    EXPECT_FALSE(fileExists(""));
}

TEST(NativePaths, ExecutablePathNamesThisTest) {
    const std::string self = executablePath();
    EXPECT_TRUE(fileExists(self)) << self;
    // The folder is a prefix of the path, so its length is the index where the file name starts.
    const std::string name = self.substr(extractFilePath(self).size());
    // Dropping the extension lets one expectation serve for names with and without a suffix such
    // as ".exe". The test binary must keep the name runtime_tests.
    EXPECT_EQ(changeFileExt(name, ""), "runtime_tests");
    // Appending an empty path adds the trailing separator that extractFilePath keeps and
    // parent_path drops.
    EXPECT_EQ(std::filesystem::path(extractFilePath(self)), std::filesystem::path(self).parent_path() / "");
}

TEST(NativePaths, AbsolutePathJoinsTheWorkingFolder) {
    const std::string full = absolutePath("some-name.ini");
    EXPECT_EQ(std::filesystem::path(full), std::filesystem::current_path() / "some-name.ini");
    // A path that is already absolute must come back unchanged, not joined to the working folder
    // again.
    EXPECT_EQ(absolutePath(full), full);
}

TEST(NativePaths, AsciiPathsShowUnchanged) {
    EXPECT_EQ(pathForDisplay("C:\\dir\\morravix.ini"), "C:\\dir\\morravix.ini");
    EXPECT_EQ(pathForDisplay(""), "");
}

} // namespace
} // namespace morravix
