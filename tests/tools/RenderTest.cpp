// morravix-render run as a program: repeatable output, the first figure's place before the
// seed counts, and its exit codes.
#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "runtime/ImageFile.h"
#include "tests/support/TempFolder.h"

namespace morravix::testing {
namespace {

struct Result {
    int exitCode = -1;
    std::string output; // standard output and error together
};

Result runRender(const std::string& arguments) {
    const std::string command = std::string(MORRAVIX_RENDER) + " " + arguments + " 2>&1";
    Result result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The first figure of a trace line: the text of its first sprite object.
std::string firstSprite(const std::string& line) {
    const auto open = line.find("[{");
    const auto close = line.find('}', open);
    if (open == std::string::npos || close == std::string::npos) return {};
    return line.substr(open + 1, close - open);
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Bitmap desktop(160, 120);
        for (std::int32_t y = 0; y < 120; ++y) {
            for (std::int32_t x = 0; x < 160; ++x) desktop.setPixel(x, y, static_cast<Pixel>((x * 0x010203 + y * 0x030100) & 0xFFFFFF));
        }
        savePng(folder.file("desktop.png"), desktop);
        Bitmap frame(12, 10, 0x2040E0);
        frame.setPixel(0, 0, 0xFF00FF);
        savePng(folder.file("a.png"), frame);
        folder.write("fig.mvs", "[PtnDef]\r\na.png\r\n[/PtnDef]\r\n[ScriptDef]\r\n0-30\r\n0-50\r\n[/ScriptDef]\r\n");
        folder.write("many.ini", "[Morravix]\nMorravixCnt=6\nSpeed=4\nDspMode=1\n");
        common = "--desktop " + folder.file("desktop.png") + " --script " + folder.file("fig.mvs") + " --settings " +
                 folder.file("many.ini");
    }

    TempFolder folder;
    std::string common;
};

TEST_F(RenderTest, TheSameSeedGivesTheSamePicture) {
    const Result first = runRender(common + " --ticks 60 --seed 9 --out " + folder.file("one.png"));
    const Result second = runRender(common + " --ticks 60 --seed 9 --out " + folder.file("two.png"));
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const std::string picture = readFile(folder.file("one.png"));
    EXPECT_FALSE(picture.empty());
    EXPECT_EQ(picture, readFile(folder.file("two.png")));
    // The picture is the window, full screen: the desktop's size.
    const Bitmap decoded = loadImageFile(folder.file("one.png"));
    EXPECT_EQ(decoded.width(), 160);
    EXPECT_EQ(decoded.height(), 120);
}

TEST_F(RenderTest, BothDisplayModesComposeTheFiguresOverTheDesktopInPlace) {
    constexpr Pixel kFrameColour = 0x2040E0;
    const Bitmap desktop = loadImageFile(folder.file("desktop.png"));
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const std::string settings =
            folder.write("mode.ini", "[Morravix]\nMorravixCnt=6\nSpeed=4\nDspMode=" + std::to_string(mode) + "\n");
        const std::string out = folder.file("mode" + std::to_string(mode) + ".png");
        const Result result = runRender("--desktop " + folder.file("desktop.png") + " --script " + folder.file("fig.mvs") +
                                        " --settings " + settings + " --ticks 30 --out " + out);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const Bitmap picture = loadImageFile(out);
        ASSERT_EQ(picture.width(), desktop.width());
        ASSERT_EQ(picture.height(), desktop.height());
        std::int64_t frame = 0, black = 0, misplaced = 0;
        for (std::int32_t y = 0; y < picture.height(); ++y) {
            for (std::int32_t x = 0; x < picture.width(); ++x) {
                const Pixel p = picture.pixel(x, y);
                if (p == kFrameColour) ++frame;
                else if (p == kBlack && mode == 0) ++black;
                else if (p != desktop.pixel(x, y)) ++misplaced;
            }
        }
        // Figures were drawn; every other pixel is the desktop's own at that place, on a
        // black screen in Type-A.
        EXPECT_GT(frame, 0);
        EXPECT_EQ(misplaced, 0);
        if (mode == 0) {
            EXPECT_GT(black, picture.width() * picture.height() / 2);
        }
    }
}

TEST_F(RenderTest, TwoSeedsShareTheFirstFigureAndNotTheRest) {
    const Result a = runRender(common + " --ticks 40 --seed 1 --trace");
    const Result b = runRender(common + " --ticks 40 --seed 2 --trace");
    ASSERT_EQ(a.exitCode, 0) << a.output;
    ASSERT_EQ(b.exitCode, 0) << b.output;
    const std::vector<std::string> traceA = lines(a.output);
    const std::vector<std::string> traceB = lines(b.output);
    ASSERT_EQ(traceA.size(), 40u);
    ASSERT_EQ(traceB.size(), 40u);
    EXPECT_EQ(traceA[0].rfind("{\"tick\": 1, \"time\": 5, \"sprites\": [{\"X\": ", 0), 0u) << traceA[0];
    EXPECT_FALSE(firstSprite(traceA[0]).empty());
    EXPECT_EQ(firstSprite(traceA[0]), firstSprite(traceB[0]));
    EXPECT_NE(traceA.back(), traceB.back());
}

TEST_F(RenderTest, FramesAndSizeFollowTheOptions) {
    const Result result = runRender(common + " --ticks 3 --size 100x90 --frames " + folder.file("frames"));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const char* name : {"tick-000001.png", "tick-000002.png", "tick-000003.png"}) {
        const Bitmap frame = loadImageFile(folder.file("frames/") + name);
        EXPECT_EQ(frame.width(), 100) << name;
        EXPECT_EQ(frame.height(), 90) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("frames/tick-000004.png")));
}

TEST_F(RenderTest, ExitCodesForBadArgumentsAndLoadErrors) {
    folder.write("broken.bmp", "BM but nothing a bitmap needs");
    folder.write("broken.mvs", "[PtnDef]\r\nbroken.bmp\r\n[/PtnDef]\r\n");
    struct Row {
        std::string arguments;
        int exitCode;
        std::string says;
    };
    const std::vector<Row> rows{
        {"", 2, "--desktop is required"},
        {common + " --size 0x5", 2, "--size"},
        {common + " --ticks -1", 2, "--ticks"},
        {common + " --bogus 1", 2, "unknown option '--bogus'"},
        {common + " --ticks", 2, "--ticks needs a value"},
        {"--desktop " + folder.file("desktop.png") + " --script " + folder.file("none.mvs"), 2, "no file at"},
        {"--desktop " + folder.file("desktop.png") + " --script " + folder.file("broken.mvs"), 1, "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です."},
        {"--desktop " + folder.file("broken.bmp"), 1, "--desktop " + folder.file("broken.bmp") + ": ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です"},
        // An empty file decodes to no pixels: no desktop to draw on.
        {"--desktop " + folder.write("empty.png", ""), 1, folder.file("empty.png") + " holds no picture"},
        // A folder that cannot be made (below a plain file) is named, with the reason.
        {common + " --ticks 2 --frames " + folder.file("desktop.png") + "/frames", 1,
         "cannot make the folder " + folder.file("desktop.png") + "/frames: "},
    };
    for (const Row& row : rows) {
        const Result result = runRender(row.arguments);
        EXPECT_EQ(result.exitCode, row.exitCode) << row.arguments << "\n" << result.output;
        EXPECT_NE(result.output.find(row.says), std::string::npos) << row.arguments << "\n" << result.output;
    }
}

} // namespace
} // namespace morravix::testing
