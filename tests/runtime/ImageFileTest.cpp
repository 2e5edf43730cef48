/*
 * Checks loading pictures from disk and saving them as PNG. Loads are compared with decodeImage
 * run on bytes that the test reads by itself, so file access is tested apart from decoding.
 * Refusals are compared by message through errorOf. Saving is checked by loading the file again,
 * by comparing its bytes with encodePng, and by looking at what is left in the folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "runtime/Errors.h"
#include "runtime/ImageFile.h"
#include "runtime/Paths.h"
#include "runtime/Texts.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace morravix {
namespace {

using testing::TempFolder;

// MORRAVIX_TEST_DATA must be defined by the build as a string naming the folder of sample
// pictures.
std::string dataFile(const std::string& name) {
    return std::string(MORRAVIX_TEST_DATA) + "/" + name;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns the message of a thrown Error, or "no error" when the action completes. Exceptions of
// other types pass through and fail the test.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.message();
    }
    return "no error";
}

TEST(ImageFileTest, LoadsBitmapAndPngFilesAsTheirBytesDecode) {
    for (const char* name : {"tool-24bit.bmp", "tool-rle8.bmp", "tool-frame-alpha.png"}) {
        SCOPED_TRACE(name);
        const Bitmap loaded = loadImageFile(dataFile(name));
        EXPECT_EQ(loaded, decodeImage(readBytes(dataFile(name))));
        EXPECT_EQ(loaded.width(), 5);
    }
}

// One buffer through files of other sizes, an empty file and a refused one: each file
// loads as its own bytes decode, with nothing left over from the one before.
TEST(ImageFileTest, ABufferServesFileAfterFile) {
    const TempFolder folder;
    const std::string empty = folder.write("empty.bmp", "");
    const std::string text = folder.write("text.bmp", "this is no picture at all");
    std::vector<std::uint8_t> buffer;
    for (const std::string& path : {dataFile("tool-24bit.bmp"), dataFile("tool-4bit-palette.bmp"), empty, text,
                                    dataFile("tool-frame-alpha.png"), dataFile("tool-24bit.bmp")}) {
        SCOPED_TRACE(path);
        const std::vector<std::uint8_t> bytes = readBytes(path);
        // A refused file has no picture to compare, so the loop goes on to show that the next load
        // with the same buffer works.
        if (path == text) {
            EXPECT_EQ(errorOf([&] { loadImageFile(path, buffer); }), kJapaneseTexts.invalidBitmap);
            continue;
        }
        EXPECT_EQ(loadImageFile(path, buffer), decodeImage(bytes));
        // The buffer must end at exactly the file's size; after the empty file it is empty too.
        EXPECT_EQ(buffer, bytes);
    }
}

TEST(ImageFileTest, SmallFilesFollowTheBitmapRules) {
    const TempFolder folder;
    // A file of zero bytes is an empty picture, not an error.
    EXPECT_TRUE(loadImageFile(folder.write("empty.bmp", "")).empty());
    // "BM" is the bitmap signature, so this one counts as a bitmap that breaks off early. The text
    // below lacks the signature and gets the other message.
    EXPECT_EQ(errorOf([&] { loadImageFile(folder.write("short.bmp", "BM123")); }), kJapaneseTexts.streamReadError);
    EXPECT_EQ(errorOf([&] { loadImageFile(folder.write("text.bmp", "this is no picture at all")); }), kJapaneseTexts.invalidBitmap);
}

TEST(ImageFileTest, MissingFileOrFolderCannotBeOpened) {
    const TempFolder folder;
    std::vector<std::string> paths = {folder.file("missing.bmp"), folder.file("")};
#ifndef _WIN32
    // A pipe at a frame's name is not waited on, a device not read.
    paths.push_back(folder.file("pipe.bmp"));
    // Opening a pipe for reading normally blocks until a writer appears; here none ever does, so a
    // plain open would hang the test.
    ASSERT_EQ(::mkfifo(paths.back().c_str(), 0600), 0);
    // Reading this device never reaches an end, so it has to be refused before its contents are
    // read.
    paths.push_back("/dev/zero");
#endif
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(errorOf([&] { loadImageFile(path); }), formatMessage(kJapaneseTexts.cannotOpenFile, pathForDisplay(path)));
    }
}

// A file too large to be a frame is refused from its size; it is sparse, so nothing real
// is read or written.
TEST(ImageFileTest, AbsurdlyLargeFileIsRefusedUnread) {
    const TempFolder folder;
    const std::string path = folder.write("huge.bmp", "BM");
    // Four bytes for each of the largest number of pixels, plus 2 MiB. The cast comes before the
    // multiplication so that the product is worked out in the wide type.
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(Bitmap::kMaxPixels) * 4 + (std::uintmax_t{2} << 20));
    EXPECT_EQ(errorOf([&] { loadImageFile(path); }), kJapaneseTexts.invalidBitmap);
}

TEST(ImageFileTest, SavedPngLoadsBack) {
    const TempFolder folder;
    Bitmap picture(4, 3, 0x0A0B0C);
    // The last pixel carries the transparent mark, so the round trip covers transparency as well
    // as colour.
    picture.setPixel(3, 2, 0xFFFFFF | kTransparentMark);
    const std::string path = folder.file("saved.png");
    savePng(path, picture);
    EXPECT_EQ(loadImageFile(path), picture);
    EXPECT_EQ(readBytes(path), encodePng(picture));
}

#ifndef _WIN32
// A link at the name is replaced by the new file; the file it named stays as it was.
TEST(ImageFileTest, SavingReplacesALinkAndLeavesItsTarget) {
    const TempFolder folder;
    const std::string victim = folder.write("victim.txt", "keep me");
    const std::string path = folder.file("frame-000.png");
    std::filesystem::create_symlink(victim, path);
    savePng(path, Bitmap(2, 2, 0x123456));
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(loadImageFile(path), Bitmap(2, 2, 0x123456));
    EXPECT_EQ(testing::readFile(victim), "keep me");
    // Two entries, the old target and the new picture, show that saving left no temporary file
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.root()), std::filesystem::directory_iterator()), 2);
}
#endif

TEST(ImageFileTest, SavingIntoAMissingFolderFails) {
    const TempFolder folder;
    // The parent folder is missing, and saving must report that under the name of the file asked
    // for.
    const std::string path = folder.file("no-such-folder/out.png");
    EXPECT_EQ(errorOf([&] { savePng(path, Bitmap(1, 1)); }), formatMessage(kJapaneseTexts.cannotWrite, pathForDisplay(path)));
}

} // namespace
} // namespace morravix
