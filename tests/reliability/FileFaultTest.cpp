// Files that fail under the program: a disk that fills while the settings are written, a
// frame file that changes while the script loads, a script that cannot be read or would
// keep a reader waiting.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "content/SaverSettings.h"
#include "content/ScriptLoader.h"
#include "runtime/Errors.h"
#include "runtime/Texts.h"
#include "tests/support/TempFolder.h"
#include "tests/support/BmpWriter.h"

namespace morravix {
namespace {

using testing::readFile;
using testing::TempFolder;

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

// While it lives, every write past `bytes` of a file fails as on a full disk (EFBIG
// instead of a signal).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    sighandler_t oldHandler_ = SIG_DFL;
    bool ok_ = false;
};

constexpr const char* kBefore = "[Other]\nx=1\n\n[Morravix]\nSpeed=10\nScript=old.mvs\n";

struct FullDiskCase {
    const char* name;
    bool fileBefore;
    rlim_t limit;
    bool fails;
    // The settings file after the write; empty for no file at all.
    const char* after;
};

class SettingsOnAFullDisk : public ::testing::TestWithParam<FullDiskCase> {};

// The keys are written one at a time, each replacing the file whole: a full disk stops the
// keys from the refused one on, and the file keeps those before it and every other line.
TEST_P(SettingsOnAFullDisk, KeepsTheFileWholeAndNamesIt) {
    const FullDiskCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.file("morravix.ini");
    if (c.fileBefore) folder.write("morravix.ini", kBefore);
    SaverSettings settings;
    settings.Speed = 20;
    settings.MorravixCnt = 7;
    settings.scriptPath = "new.mvs";

    std::string message;
    {
        const FileSizeLimit limit(c.limit);
        ASSERT_TRUE(limit.ok());
        try {
            WriteSettings(path, settings);
        } catch (const Error& error) {
            message = error.message();
        }
    }
    EXPECT_EQ(message, c.fails ? formatMessage(kJapaneseTexts.cannotWrite, path) : "");
    EXPECT_EQ(std::filesystem::exists(path), *c.after != '\0');
    EXPECT_EQ(readFile(path), c.after);
    // No half-written temporary is left beside it.
    EXPECT_EQ(namesIn(folder.root()), (c.after[0] != '\0' ? std::vector<std::string>{"morravix.ini"} : std::vector<std::string>{}));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, SettingsOnAFullDisk,
    ::testing::Values(
        FullDiskCase{"NoRoomForANewFile", false, 0, true, ""},
        FullDiskCase{"RoomForTheSameSizeOnly", true, 49, true,
                     "[Other]\nx=1\n\n[Morravix]\nSpeed=20\nScript=old.mvs\n"},
        FullDiskCase{"RoomForOneMoreKey", true, 49 + 14, true,
                     "[Other]\nx=1\n\n[Morravix]\nSpeed=20\nScript=old.mvs\nMorravixCnt=7\n"},
        FullDiskCase{"RoomForAll", true, 4096, false,
                     "[Other]\nx=1\n\n[Morravix]\nSpeed=20\nScript=new.mvs\nMorravixCnt=7\nDspMode=0\nStopOnKey=1\n"
                     "StopOnMouseMove=1\nStopOnMouseClick=1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Where no temporary can be made beside it (here: its name is taken by a folder, which
// stops root as well as a folder without write access stops others), the file is
// rewritten in place. A disk that fills during that rewrite must still leave the file as
// it was, not cut short.
TEST(SettingsRewrittenInPlace, AFullDiskLeavesTheFileAsItWas) {
    TempFolder folder;
    const std::string before = "[Morravix]\nSpeed=1\n\n[Other]\nkeep=1\n";
    const std::string path = folder.write("morravix.ini", before);
    std::filesystem::create_directory(path + "." + std::to_string(::getpid()) + ".tmp");
    SaverSettings settings;
    settings.Speed = 100;

    std::string message;
    {
        const FileSizeLimit limit(before.size());
        ASSERT_TRUE(limit.ok());
        try {
            WriteSettings(path, settings);
        } catch (const Error& error) {
            message = error.message();
        }
    }
    EXPECT_EQ(message, formatMessage(kJapaneseTexts.cannotWrite, path));
    EXPECT_EQ(readFile(path), before);
}

// Frames of two sizes, with the colour key in the corner.
std::vector<std::uint8_t> frameBytes(std::int32_t side, std::uint32_t colour) {
    testing::RgbImage image = testing::solidImage(side, side, colour);
    image.set(0, 0, 0xFF00FF);
    return testing::bmpBytes(image);
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::size_t count) {
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, count, file);
        std::fclose(file);
    }
}

// The frame file goes, comes back whole (two sizes), is cut short, is rewritten in place
// and becomes a folder, over and over, while the loader reads the same script. Whatever it
// meets, a load ends in a consistent strip or in one of the loader's own messages.
TEST(FrameFileChangingWhileLoading, EndsInAConsistentStripOrTheLoadersMessage) {
    TempFolder folder;
    const std::string frame = folder.file("f.bmp");
    const std::string fresh = folder.file("fresh.bmp");
    const std::string script = folder.write("s.mvs", "[PtnDef]\r\nf.bmp\r\nf.bmp\r\nf.bmp\r\n[/PtnDef]\r\n[ScriptDef]\r\n0-10\r\n[/ScriptDef]\r\n");
    const std::vector<std::uint8_t> small = frameBytes(4, 0x112233);
    const std::vector<std::uint8_t> large = frameBytes(8, 0x445566);
    writeBytes(frame, small, small.size());
    {
        // Left alone, the file gives three frames.
        ScriptData data;
        LoadScript(script, data);
        ASSERT_EQ(data.PatternCount, 3);
        ASSERT_EQ(data.ImageList1.width(), 4);
    }

    std::atomic<bool> stop{false};
    std::thread changer([&] {
        while (!stop) {
            writeBytes(fresh, large, large.size());
            std::rename(fresh.c_str(), frame.c_str());
            writeBytes(frame, small, small.size() / 2);
            writeBytes(frame, small, small.size());
            ::unlink(frame.c_str());
            ::mkdir(frame.c_str(), 0700);
            ::rmdir(frame.c_str());
            writeBytes(fresh, small, small.size());
            std::rename(fresh.c_str(), frame.c_str());
        }
    });

    // A file cut short ends the bitmap stream early; an empty one, met just after a
    // rewrite began, is an empty picture, which as the first frame cannot size the strip.
    const std::set<std::string> messages{formatMessage(kJapaneseTexts.cannotOpenFile, frame),
                                         std::string(kJapaneseTexts.invalidBitmap),
                                         std::string(kJapaneseTexts.streamReadError),
                                         std::string(kJapaneseTexts.invalidImageSize)};
    // Outcomes: a message, or the frame count and side of a load that went through.
    std::set<std::string> seen;
    // Until the race has shown the loader six different outcomes, within a bound.
    for (int i = 0; i < 100000 && seen.size() < 6; ++i) {
        ScriptData data;
        std::string message;
        try {
            LoadScript(script, data);
        } catch (const Error& error) {
            message = error.message();
        }
        if (!message.empty()) {
            EXPECT_EQ(messages.count(message), 1u) << message;
            EXPECT_EQ(data.ScriptCount, 0);
        } else {
            EXPECT_EQ(data.ScriptCount, data.PatternCount > 0 ? 1 : 0);
        }
        EXPECT_GE(data.PatternCount, 0);
        EXPECT_LE(data.PatternCount, 3);
        EXPECT_EQ(data.ImageList1.count(), data.PatternCount);
        if (data.PatternCount > 0) {
            EXPECT_EQ(data.ImageList1.width(), data.ImageList1.height());
            EXPECT_TRUE(data.ImageList1.width() == 4 || data.ImageList1.width() == 8) << data.ImageList1.width();
        }
        seen.insert(message.empty() ? std::to_string(data.PatternCount) + " of " + std::to_string(data.ImageList1.width())
                                    : message);
        // One broken load is enough to see; the changer must still be stopped below.
        if (::testing::Test::HasFailure()) break;
    }
    stop = true;
    changer.join();
    // Printed so that a run shows which of the outcomes the race reached.
    for (const std::string& outcome : seen) std::printf("outcome: %s\n", outcome.c_str());
}

TEST(ScriptOnAnUnreadablePath, AReadThatFailsIsTheSystemsIoError) {
    TempFolder folder;
    // Opens as a regular file, and its first read fails (even for root).
    const std::string script = folder.file("s.mvs");
    std::filesystem::create_symlink("/proc/self/mem", script);
    ScriptData data;
    try {
        LoadScript(script, data);
        ADD_FAILURE() << "the load did not fail";
    } catch (const IoError& error) {
        // 30: the system's code for a read fault.
        EXPECT_EQ(error.code(), 30);
        EXPECT_EQ(error.message(), formatMessage(kJapaneseTexts.ioOther, 30LL));
    }
    EXPECT_EQ(data.PatternCount, 0);
    EXPECT_EQ(data.ScriptCount, 0);
}

TEST(ScriptOnAnUnreadablePath, APipeIsPassedOverInsteadOfWaitedOn) {
    TempFolder folder;
    // No writer ever comes: opening either pipe for reading would wait for ever.
    const std::string script = folder.file("s.mvs");
    ASSERT_EQ(::mkfifo(script.c_str(), 0600), 0);
    ScriptData data;
    LoadScript(script, data);
    EXPECT_EQ(data.PatternCount, 0);
    EXPECT_EQ(data.ScriptCount, 0);

    const std::string real = folder.write("r.mvs", "[PtnDef]\r\npipe.bmp\r\n[/PtnDef]\r\n[ScriptDef]\r\n0-10\r\n[/ScriptDef]\r\n");
    ASSERT_EQ(::mkfifo(folder.file("pipe.bmp").c_str(), 0600), 0);
    std::vector<ScriptNote> notes;
    LoadScript(real, data, &notes);
    EXPECT_EQ(data.PatternCount, 0);
    EXPECT_EQ(data.ScriptCount, 0);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0].text.text(Language::English), "frame file not found: pipe.bmp");
}

} // namespace
} // namespace morravix
