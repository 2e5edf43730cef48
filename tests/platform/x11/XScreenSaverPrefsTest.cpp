// xscreensaver's image preferences read from its files: the user's over the system's.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/x11/XScreenSaverPrefs.h"
#include "tests/support/TempFolder.h"

namespace morravix::x11 {
namespace {

struct PrefsRow {
    std::string text;
    bool grab, random;
    std::string directory;
};

class ImagePreferencesText : public ::testing::TestWithParam<PrefsRow> {};

// The base every row starts from: grab on, random on, a folder named.
const ImagePreferences kBase{true, true, "/base"};

TEST_P(ImagePreferencesText, SetsWhatItNamesAndLeavesTheRest) {
    const PrefsRow& row = GetParam();
    const ImagePreferences read = readImagePreferences(row.text, kBase);
    EXPECT_EQ(read.grabDesktopImages, row.grab);
    EXPECT_EQ(read.chooseRandomImages, row.random);
    EXPECT_EQ(read.imageDirectory, row.directory);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImagePreferencesText,
    ::testing::Values(
        // ~/.xscreensaver as xscreensaver-settings writes it.
        PrefsRow{"grabDesktopImages:\tFalse\nchooseRandomImages: False\nimageDirectory:\t\n", false, false, ""},
        PrefsRow{"grabDesktopImages: no\r\nchooseRandomImages: yes\r\nimageDirectory: ~/Pictures \r\n", false, true,
                 "~/Pictures"},
        // The app-defaults forms.
        PrefsRow{"*grabDesktopImages:\tFalse\nXScreenSaver.chooseRandomImages: off\n", false, false, "/base"},
        // Comments, unknown words and other keys change nothing.
        PrefsRow{"! grabDesktopImages: False\n# chooseRandomImages: False\ngrabDesktopImages: maybe\n", true, true,
                 "/base"},
        // A continued line is one entry: what follows its backslash is no key of its own.
        PrefsRow{"programs: \\\n grabDesktopImages: False \\n\\\n  chooseRandomImages: False\nimageDirectory: /x\n", true,
                 true, "/x"},
        PrefsRow{"", true, true, "/base"}));

TEST(ImagePreferencesFiles, TheUsersFileOverTheFirstSystemFileThatExists) {
    testing::TempFolder folder;
    const std::string system = folder.write("XScreenSaver", "*grabDesktopImages: False\n*imageDirectory: /usr/share/pics\n");
    const std::string other = folder.write("Other", "*chooseRandomImages: True\n");
    const std::string user = folder.write("user", "imageDirectory: /home/me/pics\n");

    const ImagePreferences both = loadImagePreferences(user, {"/no/such/file", system.c_str(), other.c_str()});
    EXPECT_FALSE(both.grabDesktopImages);
    EXPECT_FALSE(both.chooseRandomImages); // the second system file is not read
    EXPECT_EQ(both.imageDirectory, "/home/me/pics");

    const ImagePreferences none = loadImagePreferences(std::nullopt, {"/no/such/file"});
    EXPECT_TRUE(none.grabDesktopImages);
    EXPECT_FALSE(none.chooseRandomImages);
    EXPECT_EQ(none.imageDirectory, "");
}

TEST(ImagePreferencesFiles, AnImageIsAllowedByGrabbingOrByAFolderToChooseFrom) {
    EXPECT_FALSE((ImagePreferences{false, false, "/pics"}).anyImageAllowed());
    EXPECT_FALSE((ImagePreferences{false, true, ""}).anyImageAllowed());
    EXPECT_TRUE((ImagePreferences{false, true, "/pics"}).anyImageAllowed());
    EXPECT_TRUE((ImagePreferences{true, false, ""}).anyImageAllowed());
}

// A pipe at ~/.xscreensaver is not waited on (nothing ever writes to it here), a device is
// not read without end, and a file past the size limit is no preferences file: each leaves
// the system's values as they are.
TEST(ImagePreferencesFiles, OnlyARegularFileOfSensibleSizeIsRead) {
    testing::TempFolder folder;
    const std::string system = folder.write("XScreenSaver", "*grabDesktopImages: False\n");
    const std::string pipe = folder.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = folder.write("huge", "imageDirectory: /huge\n");
    std::filesystem::resize_file(huge, 2 << 20);
    for (const std::string& user : {pipe, std::string("/dev/zero"), huge, folder.file("")}) {
        SCOPED_TRACE(user);
        const ImagePreferences read = loadImagePreferences(user, {pipe.c_str(), system.c_str()});
        EXPECT_FALSE(read.grabDesktopImages);
        EXPECT_EQ(read.imageDirectory, "");
    }
}

} // namespace
} // namespace morravix::x11
