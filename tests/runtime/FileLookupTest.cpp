/*
 * Checks how file names written the Windows way are found on disk. On Windows both functions hand
 * the name back unchanged. Elsewhere nativeScriptName turns backslashes into slashes, and
 * findFileLikeWindows then matches a path against the real folders without regard to ASCII case.
 * The parameterised cases share one small folder tree, built afresh for each of them.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempFolder.h"
#include "runtime/FileLookup.h"

namespace morravix {
namespace {

using testing::TempFolder;

#ifdef _WIN32

TEST(FileLookup, NamesAreAlreadyNative) {
    EXPECT_EQ(nativeScriptName("img\\turn.bmp"), "img\\turn.bmp");
    // The file does not exist, so this also shows that the name comes back without any need for a
    // match.
    EXPECT_EQ(findFileLikeWindows("C:\\NoSuch\\Walk1.BMP"), "C:\\NoSuch\\Walk1.BMP");
}

#else

TEST(FileLookup, BackslashReadsAsSlash) {
    EXPECT_EQ(nativeScriptName("img\\deep\\turn.bmp"), "img/deep/turn.bmp");
    EXPECT_EQ(nativeScriptName("walk1.bmp"), "walk1.bmp");
    EXPECT_EQ(nativeScriptName("C:\\walk1.bmp"), "C:/walk1.bmp");
}

struct LookupCase {
    const char* asked;
    const char* found; // relative to the folder
};

class FileLookupIn : public ::testing::TestWithParam<LookupCase> {
protected:
    void SetUp() override {
        folder.write("img/walk1.bmp", "x");
        folder.write("Docs/ReadMe.TXT", "x");
        // These two names differ in case alone, so the tree needs a file system that tells them
        // apart.
        folder.write("twins/A.bmp", "x");
        folder.write("twins/a.BMP", "x");
        folder.write("kana/\xE6\xAD\xA9\xE3\x81\x8F.bmp", "x"); // 歩く.bmp
    }
    TempFolder folder;
};

TEST_P(FileLookupIn, MatchesEachComponentAsWindowsWould) {
    // The root stands on both sides, so the folders above the tree must come back with their
    // spelling unchanged.
    EXPECT_EQ(findFileLikeWindows(folder.root() + "/" + GetParam().asked), folder.root() + "/" + GetParam().found);
}

// In the twins row neither file is spelled as asked; A.bmp wins over a.BMP because 'A' (0x41)
// sorts before 'a' (0x61).
INSTANTIATE_TEST_SUITE_P(
    Table, FileLookupIn,
    ::testing::Values(LookupCase{"img/walk1.bmp", "img/walk1.bmp"}, LookupCase{"IMG/Walk1.BMP", "img/walk1.bmp"},
                      LookupCase{"docs/readme.txt", "Docs/ReadMe.TXT"}, LookupCase{"DOCS", "Docs"},
                      LookupCase{"img//WALK1.bmp", "img//walk1.bmp"}, LookupCase{"Img/./walk1.BMP", "img/./walk1.bmp"},
                      // Several names fit: the smallest is taken, whatever the folder's order.
                      LookupCase{"twins/a.bmp", "twins/A.bmp"},
                      // Only ASCII letters are folded.
                      LookupCase{"KANA/\xE6\xAD\xA9\xE3\x81\x8F.BMP", "kana/\xE6\xAD\xA9\xE3\x81\x8F.bmp"},
                      // Trailing blanks and dots of the file name, not of a folder's.
                      LookupCase{"img/Walk1.bmp  ", "img/walk1.bmp"}, LookupCase{"img/walk1.bmp. .", "img/walk1.bmp"},
                      LookupCase{"img /walk1.bmp", "img /walk1.bmp"}, LookupCase{"img/walk1.bmp.x", "img/walk1.bmp.x"},
                      // Nothing fits: the path comes back as asked.
                      LookupCase{"img/walk2.bmp", "img/walk2.bmp"}, LookupCase{"nothere/walk1.bmp", "nothere/walk1.bmp"},
                      LookupCase{"img/walk1.bmp/more", "img/walk1.bmp/more"}));

TEST(FileLookup, EmptyAndRelativePaths) {
    EXPECT_EQ(findFileLikeWindows(""), "");
    TempFolder folder;
    // Dropping the leading slash of the root makes the path relative to "/", which becomes the
    // working folder below.
    folder.write("Sub/Frame.bmp", "x");
    // A relative path resolves against the working folder.
    const std::string relative = folder.root().substr(1) + "/sub/frame.BMP";
    const std::string previous = std::filesystem::current_path().string();
    std::filesystem::current_path("/");
    const std::string found = findFileLikeWindows(relative);
    // The working folder belongs to the whole process, so it is put back before the check and
    // before later tests run.
    std::filesystem::current_path(previous);
    EXPECT_EQ(found, folder.root().substr(1) + "/Sub/Frame.bmp");
}

#endif

} // namespace
} // namespace morravix
