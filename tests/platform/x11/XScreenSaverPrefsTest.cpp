// xscreensaver's image preferences read from its files: the user's over the system's.
#include <gtest/gtest.h>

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

} // namespace
} // namespace morravix::x11
