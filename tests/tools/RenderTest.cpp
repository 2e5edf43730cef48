// morravix-render run as a program: repeatable output, the first figure's place before the
// seed counts, animations read back with libwebp, and its exit codes.
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>
#include <webp/demux.h>

#include "runtime/ImageFile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace morravix::testing {
namespace {

// Standard output and error together.
ToolRun runRender(const std::string& arguments) {
    // Nothing is quoted here, so the paths in the arguments must be free of spaces and of
    // characters the shell treats specially.
    return runTool(std::string(MORRAVIX_RENDER) + " " + arguments + " 2>&1");
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // A line end closes a line and opens no new one, so output that ends in one yields no empty
    // last entry, and the count equals the number of lines printed.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The first figure of a trace line: the text of its first sprite object.
std::string firstSprite(const std::string& line) {
    // Finds the first object after the opening bracket and cuts it out with both its braces. This
    // works because a sprite holds no braces of its own. A line without sprites gives an empty
    // string, which a caller should rule out before comparing two of them.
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
            // Each pixel differs from its neighbours, by 0x010203 to the right and 0x030100
            // downwards, so a desktop drawn even one pixel out of place is noticed.
            for (std::int32_t x = 0; x < 160; ++x) desktop.setPixel(x, y, static_cast<Pixel>((x * 0x010203 + y * 0x030100) & 0xFFFFFF));
        }
        savePng(folder.file("desktop.png"), desktop);
        // One solid colour except for the top left pixel, whose colour is the transparent one of
        // the figure. It must never reach the screen.
        Bitmap frame(12, 10, 0x2040E0);
        frame.setPixel(0, 0, 0xFF00FF);
        savePng(folder.file("a.png"), frame);
        // Both steps show the only picture, so a figure looks the same at every tick and the tests
        // can recognise it by its colour.
        folder.write("fig.mvs", "[PtnDef]\r\na.png\r\n[/PtnDef]\r\n[ScriptDef]\r\n0-30\r\n0-50\r\n[/ScriptDef]\r\n");
        folder.write("many.ini", "[Morravix]\nMorravixCnt=6\nSpeed=4\nDspMode=1\n");
        // The options that most tests start from. They point into this test's own folder, which is
        // why they are put together after the files are written.
        common = "--desktop " + folder.file("desktop.png") + " --script " + folder.file("fig.mvs") + " --settings " +
                 folder.file("many.ini");
    }

    TempFolder folder;
    std::string common;
};

TEST_F(RenderTest, TheSameSeedGivesTheSamePicture) {
    const ToolRun first = runRender(common + " --ticks 60 --seed 9 --out " + folder.file("one.png"));
    const ToolRun second = runRender(common + " --ticks 60 --seed 9 --out " + folder.file("two.png"));
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const std::string picture = readFile(folder.file("one.png"));
    // Without this, two empty reads would compare as equal and the test would pass with no picture
    // at all.
    EXPECT_FALSE(picture.empty());
    EXPECT_EQ(picture, readFile(folder.file("two.png")));
    // The picture is the window, full screen: the desktop's size.
    const Bitmap decoded = loadImageFile(folder.file("one.png"));
    EXPECT_EQ(decoded.width(), 160);
    EXPECT_EQ(decoded.height(), 120);
}

TEST_F(RenderTest, BothDisplayModesComposeTheFiguresOverTheDesktopInPlace) {
    // The desktop never holds this colour. Its blue is 3 * x modulo 256, and 0xE0 would need 3 * x
    // to be 224, which is no multiple of 3, or 480, which is x = 160, just past the last column.
    // Every pixel of this colour is therefore a figure's.
    constexpr Pixel kFrameColour = 0x2040E0;
    const Bitmap desktop = loadImageFile(folder.file("desktop.png"));
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // The same settings file is rewritten for each mode, while the pictures get names of their
        // own.
        const std::string settings =
            folder.write("mode.ini", "[Morravix]\nMorravixCnt=6\nSpeed=4\nDspMode=" + std::to_string(mode) + "\n");
        const std::string out = folder.file("mode" + std::to_string(mode) + ".png");
        const ToolRun result = runRender("--desktop " + folder.file("desktop.png") + " --script " + folder.file("fig.mvs") +
                                        " --settings " + settings + " --ticks 30 --out " + out);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const Bitmap picture = loadImageFile(out);
        ASSERT_EQ(picture.width(), desktop.width());
        ASSERT_EQ(picture.height(), desktop.height());
        std::int64_t frame = 0, black = 0, misplaced = 0;
        for (std::int32_t y = 0; y < picture.height(); ++y) {
            for (std::int32_t x = 0; x < picture.width(); ++x) {
                const Pixel p = picture.pixel(x, y);
                // The order decides what a pixel counts as: first a figure, then black where the
                // mode has a black screen, and whatever remains has to match the desktop. In mode
                // 1 a black pixel gets no such allowance and passes only where the desktop is
                // black too.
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
            // More than 9600 of the 19200 pixels. Six figures of 12 x 10 cover 720 at the most, so
            // the greater part of the screen must have stayed black.
            EXPECT_GT(black, picture.width() * picture.height() / 2);
        }
    }
}

TEST_F(RenderTest, TwoSeedsShareTheFirstFigureAndNotTheRest) {
    const ToolRun a = runRender(common + " --ticks 40 --seed 1 --trace");
    const ToolRun b = runRender(common + " --ticks 40 --seed 2 --trace");
    ASSERT_EQ(a.exitCode, 0) << a.output;
    ASSERT_EQ(b.exitCode, 0) << b.output;
    const std::vector<std::string> traceA = lines(a.output);
    const std::vector<std::string> traceB = lines(b.output);
    // One line for each tick and nothing else in the output, notes on standard error included.
    ASSERT_EQ(traceA.size(), 40u);
    ASSERT_EQ(traceB.size(), 40u);
    EXPECT_EQ(traceA[0].rfind("{\"tick\": 1, \"time\": 5, \"sprites\": [{\"X\": ", 0), 0u) << traceA[0];
    // Makes sure that there is a first figure, as two empty texts would also be equal in the next
    // check.
    EXPECT_FALSE(firstSprite(traceA[0]).empty());
    EXPECT_EQ(firstSprite(traceA[0]), firstSprite(traceB[0]));
    // Both lines are for tick 40 and carry the same time, so a difference can only come from the
    // sprites.
    EXPECT_NE(traceA.back(), traceB.back());
}

TEST_F(RenderTest, FramesAndSizeFollowTheOptions) {
    const ToolRun result = runRender(common + " --ticks 3 --size 100x90 --frames " + folder.file("frames"));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // Ticks count from 1 in the file names, padded to six digits. Three ticks give exactly three
    // files, and --size sets the size of each in place of the desktop's.
    for (const char* name : {"tick-000001.png", "tick-000002.png", "tick-000003.png"}) {
        const Bitmap frame = loadImageFile(folder.file("frames/") + name);
        EXPECT_EQ(frame.width(), 100) << name;
        EXPECT_EQ(frame.height(), 90) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("frames/tick-000004.png")));

    // With --every 2 only the even ticks.
    const ToolRun every = runRender(common + " --ticks 5 --every 2 --frames " + folder.file("even"));
    ASSERT_EQ(every.exitCode, 0) << every.output;
    for (const int tick : {1, 2, 3, 4, 5}) {
        char name[32];
        // The name is built as the tool builds it, so the odd ticks are checked to be absent, not
        // just the even ones to be present.
        std::snprintf(name, sizeof name, "even/tick-%06d.png", tick);
        EXPECT_EQ(std::filesystem::exists(folder.file(name)), tick % 2 == 0) << name;
    }
}

// An animation as a player shows it: canvas, loop, and every frame composed in full.
struct Animation {
    std::int32_t width = 0, height = 0;
    std::uint32_t frameCount = 0, loopCount = 0;
    std::vector<int> durations;
    std::vector<Bitmap> frames; // 0x00RRGGBB, as the saver's screen
    std::vector<bool> opaque;   // every pixel of the frame has alpha 255
};

// Reads the file twice: the demuxer gives the canvas, the counts and the duration of each frame,
// the animation decoder the finished pictures. If the file cannot be read, the result keeps its
// zeros and empty lists, and the caller's checks on size and count fail instead of this function.
Animation readWebp(const std::string& bytes) {
    Animation animation;
    // Only points into bytes, so the string has to outlive both the demuxer and the decoder.
    const WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    const std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demux(WebPDemux(&data), WebPDemuxDelete);
    if (!demux) return animation;
    animation.width = static_cast<std::int32_t>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
    animation.height = static_cast<std::int32_t>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
    animation.frameCount = WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT);
    animation.loopCount = WebPDemuxGetI(demux.get(), WEBP_FF_LOOP_COUNT);
    WebPIterator frame;
    // Frames are numbered from 1 here; 0 would ask for the last one.
    if (WebPDemuxGetFrame(demux.get(), 1, &frame)) {
        do animation.durations.push_back(frame.duration);
        while (WebPDemuxNextFrame(&frame));
        WebPDemuxReleaseIterator(&frame);
    }

    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return animation;
    options.color_mode = MODE_RGBA;
    const std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> decoder(WebPAnimDecoderNew(&data, &options),
                                                                              WebPAnimDecoderDelete);
    std::uint8_t* rgba = nullptr;
    int timestamp = 0;
    // The decoder owns the buffer behind rgba and reuses it for the next frame, so every picture
    // is copied out before the loop goes on.
    while (decoder && WebPAnimDecoderGetNext(decoder.get(), &rgba, &timestamp)) {
        Bitmap picture(animation.width, animation.height);
        bool opaque = true;
        for (std::int32_t y = 0; y < animation.height; ++y) {
            for (std::int32_t x = 0; x < animation.width; ++x) {
                const std::uint8_t* p = rgba + (static_cast<std::size_t>(y) * animation.width + x) * 4;
                picture.setPixel(x, y, (Pixel{p[0]} << 16) | (Pixel{p[1]} << 8) | p[2]);
                // A single pixel below full alpha makes the whole frame count as not opaque.
                opaque = opaque && p[3] == 0xFF;
            }
        }
        animation.frames.push_back(std::move(picture));
        animation.opaque.push_back(opaque);
    }
    return animation;
}

// Walks the area of the first picture, so the second must be at least as large; callers compare
// the sizes first.
std::int64_t differingPixels(const Bitmap& a, const Bitmap& b) {
    std::int64_t differing = 0;
    for (std::int32_t y = 0; y < a.height(); ++y) {
        for (std::int32_t x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    }
    return differing;
}

TEST_F(RenderTest, AnimationFramesAreTheStillsOfEveryKthTick) {
    // Speed 4 in many.ini: a tick every 5 ms, so every third tick is a frame of 15 ms.
    const std::string out = folder.file("run.webp");
    const ToolRun result = runRender(common + " --ticks 13 --seed 5 --animate --every 3 --out " + out);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string bytes = readFile(out);
    ASSERT_EQ(bytes.substr(0, 4), "RIFF");
    ASSERT_EQ(bytes.substr(8, 4), "WEBP");

    const Animation animation = readWebp(bytes);
    EXPECT_EQ(animation.width, 160);
    EXPECT_EQ(animation.height, 120);
    // Of 13 ticks the last full third is tick 12; tick 13 completes no further frame and is left
    // out.
    EXPECT_EQ(animation.frameCount, 4u); // ticks 3, 6, 9, 12
    EXPECT_EQ(animation.loopCount, 0u);  // for ever
    EXPECT_EQ(animation.durations, std::vector<int>(4, 15));
    ASSERT_EQ(animation.frames.size(), 4u);
    // Each frame is compared with a separate run stopped at the same tick with the same seed.
    // Frame 1 belongs to tick 3 and frame 4 to tick 12. No pixel may differ, which holds only if
    // the animation loses nothing in compression.
    for (std::size_t n = 0; n < animation.frames.size(); ++n) {
        const std::int64_t tick = 3 * static_cast<std::int64_t>(n + 1);
        SCOPED_TRACE("frame " + std::to_string(n + 1) + ", tick " + std::to_string(tick));
        const std::string still = folder.file("tick" + std::to_string(tick) + ".png");
        const ToolRun stillRun = runRender(common + " --ticks " + std::to_string(tick) + " --seed 5 --out " + still);
        ASSERT_EQ(stillRun.exitCode, 0) << stillRun.output;
        const Bitmap expected = loadImageFile(still);
        ASSERT_EQ(expected.width(), animation.width);
        ASSERT_EQ(expected.height(), animation.height);
        EXPECT_EQ(differingPixels(animation.frames[n], expected), 0);
        EXPECT_TRUE(animation.opaque[n]);
    }
    // The figures moved from frame to frame.
    EXPECT_GT(differingPixels(animation.frames[0], animation.frames[1]), 0);
}

// --out replaces a link at its name instead of writing through it; frames go into no folder
// of another user's, who could have put such links there.
TEST_F(RenderTest, OutputsReplaceLinksAndShunAnotherUsersFolder) {
    const std::string victim = folder.write("victim.txt", "keep me");
    const std::string out = folder.file("out.png");
    std::filesystem::create_symlink(victim, out);
    ToolRun result = runRender(common + " --ticks 2 --out " + out);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The name must now be a plain file holding the picture, while the file the link pointed to
    // keeps its text.
    EXPECT_FALSE(std::filesystem::is_symlink(out));
    EXPECT_EQ(loadImageFile(out).width(), 160);
    EXPECT_EQ(readFile(victim), "keep me");

    // The first half runs for any user. The rest needs root for chown, so the test ends here as
    // skipped otherwise.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    const std::string frames = folder.file("frames");
    std::filesystem::create_directory(frames);
    // The link bears the very name the first tick would be written to, so writing into this folder
    // regardless would change or replace it.
    std::filesystem::create_symlink(victim, frames + "/tick-000001.png");
    ASSERT_EQ(::chown(frames.c_str(), 65534, 65534), 0);
    const ScopedEnvironment english("MORRAVIX_LANG", "en");
    result = runRender(common + " --ticks 2 --frames " + frames);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("morravix-render: the folder " + frames + " belongs to another user"), std::string::npos)
        << result.output;
    // The exit code alone would not show whether something had been written before the refusal.
    EXPECT_EQ(readFile(victim), "keep me");
}

TEST_F(RenderTest, ExitCodesForBadArgumentsAndLoadErrors) {
    // Begins like a bitmap and then breaks off, so it fails while being decoded and not for its
    // name.
    folder.write("broken.bmp", "BM but nothing a bitmap needs");
    folder.write("broken.mvs", "[PtnDef]\r\nbroken.bmp\r\n[/PtnDef]\r\n");
    // One command line with its exit code and the piece of text expected in each of the two
    // languages.
    struct Row {
        std::string arguments;
        int exitCode;
        std::string japanese, english;
    };
    const std::string broken = "--desktop " + folder.file("desktop.png") + " --script " + folder.file("broken.mvs");
    // Code 2 stands for a command line that cannot be followed, a script path without a file
    // included; code 1 for work that failed later, on a broken picture or an output that cannot be
    // written. A width of 16384 shows the difference: --size allows it, so the refusal comes from
    // the WebP limit of 16383 and ends with 1.
    const std::vector<Row> rows{
        {"", 2, "使い方: morravix-render [--desktop IMAGE]", "usage: morravix-render [--desktop IMAGE]"},
        {"--size 8x8", 2, "--desktop は必須です", "--desktop is required"},
        {common + " --size 0x5", 2, "--size には辺が 1 から 16384 の WxH", "--size wants WxH with sides of 1 to 16384, not '0x5'"},
        {common + " --ticks -1", 2, "--ticks には 0 以上の整数", "--ticks wants a whole number of 0 or more, not '-1'"},
        {common + " --bogus 1", 2, "不明なオプション '--bogus'", "unknown option '--bogus'"},
        {common + " --ticks", 2, "--ticks には値が必要です", "--ticks needs a value"},
        {common + " --animate --out " + folder.file("x.png"), 2, "--out には .webp で終わる名前", "give --out a name ending in .webp"},
        {common + " --animate", 2, "--out には .webp で終わる名前", "give --out a name ending in .webp"},
        {common + " --out " + folder.file("x.webp"), 2, "はアニメーションです: --animate を付けて", "is an animation: add --animate"},
        {common + " --animate --ticks 2 --every 3 --out " + folder.file("x.webp"), 2, "--every 以上の --ticks", "--ticks of at least --every"},
        {common + " --animate --every 0 --out " + folder.file("x.webp"), 2, "--every には 1 以上の整数", "--every wants a whole number of 1 or more"},
        {common + " --every 2 --out " + folder.file("x.png"), 2, "--every は --animate と --frames", "--every picks the ticks of --animate and --frames"},
        {common + " --trace --digest 10", 2, "一方を選んでください", "pick one"},
        {common + " --animate --size 16384x8 --out " + folder.file("x.webp"), 1, "WebP の画像は 16383 x 16383", "WebP holds pictures of up to 16383"},
        {common + " --animate --out " + folder.file("no/such/folder/x.webp"), 1, "に書き込めません", "no/such/folder/x.webp"},
        {"--desktop " + folder.file("desktop.png") + " --script " + folder.file("none.mvs"), 2, "にファイルがありません",
         "no file at"},
        {broken, 1, "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です.", "Invalid bitmap image."},
        {"--desktop " + folder.file("broken.bmp"), 1, "--desktop " + folder.file("broken.bmp") + ": ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です",
         "--desktop " + folder.file("broken.bmp") + ": Invalid bitmap image"},
        // An empty file decodes to no pixels: no desktop to draw on.
        {"--desktop " + folder.write("empty.png", ""), 1, folder.file("empty.png") + " には画像がありません",
         folder.file("empty.png") + " holds no picture"},
        // A folder that cannot be made (below a plain file) is named, with the reason.
        {common + " --ticks 2 --frames " + folder.file("desktop.png") + "/frames", 1,
         "フォルダ " + folder.file("desktop.png") + "/frames を作れません: ",
         "cannot make the folder " + folder.file("desktop.png") + "/frames: "},
    };
    // The whole table runs once in each language. The exit codes have to agree; only the texts
    // differ.
    for (const bool english : {false, true}) {
        const ScopedEnvironment chosen("MORRAVIX_LANG", english ? "en" : "ja");
        for (const Row& row : rows) {
            const ToolRun result = runRender(row.arguments);
            EXPECT_EQ(result.exitCode, row.exitCode) << row.arguments << "\n" << result.output;
            const std::string& says = english ? row.english : row.japanese;
            EXPECT_NE(result.output.find(says), std::string::npos) << row.arguments << "\n" << result.output;
        }
    }
}

// The questions a new user asks first, and what a render tells of what it wrote.
TEST_F(RenderTest, HelpVersionAndTheFileWritten) {
    const ScopedEnvironment english("MORRAVIX_LANG", "en");
    for (const char* help : {"--help", "-h"}) {
        const ToolRun result = runRender(help);
        EXPECT_EQ(result.exitCode, 0) << help;
        EXPECT_EQ(result.output.rfind("usage: morravix-render [--desktop IMAGE]", 0), 0u) << result.output;
        EXPECT_NE(result.output.find("morravix-render --help | --version\n"), std::string::npos) << result.output;
    }
    const ToolRun version = runRender("--version");
    EXPECT_EQ(version.exitCode, 0);
    // Compared as a whole, so the version line must be the only output.
    EXPECT_EQ(version.output, std::string("morravix-render ") + MORRAVIX_VERSION + "\n");

    const std::string out = folder.file("still.png");
    const ToolRun still = runRender(common + " --ticks 3 --out " + out);
    EXPECT_EQ(still.exitCode, 0) << still.output;
    // Equality instead of a search: a successful run prints this one line, with the path just as
    // it was given, and nothing on either stream besides.
    EXPECT_EQ(still.output, "wrote " + out + "\n");
    EXPECT_TRUE(std::filesystem::exists(out));
}

} // namespace
} // namespace morravix::testing
