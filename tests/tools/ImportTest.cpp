// morravix-import run as a program on sources the tests write: the folder it writes loads
// with the saver's own loader, frame n as the source's frame n composed, each step as long
// as the source's delay; bad sources and arguments leave nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#ifdef MORRAVIX_IMPORT_GIF
#include <gif_lib.h>
#endif
#ifdef MORRAVIX_IMPORT_WEBP
#include <webp/encode.h>
#include <webp/mux.h>
#endif

#include "content/ScriptLoader.h"
#include "runtime/ImageFile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace morravix {
namespace {

using testing::TempFolder;
using testing::ToolRun;

// A picture as text, a character a pixel; '.' is transparent.
using Rows = std::vector<std::string>;
// The letters shared by the sources and the expectations. Lookups go through at(), which throws
// for a letter not listed, and '.' is not listed, so every caller must deal with '.' before it
// looks a colour up.
const std::map<char, Pixel> kColours{{'R', 0xFF0000}, {'G', 0x00FF00}, {'B', 0x0000FF}, {'M', 0xFF00FF},
                                     {'W', 0xFFFFFF}, {'K', 0x000000}};

// The tool's standard error is joined to its standard output, so a test finds a message whichever
// stream it went to. The path of the tool is quoted here; paths inside the arguments are the
// caller's to quote.
ToolRun runImport(const std::string& arguments) {
    return testing::runTool(std::string("\"") + MORRAVIX_IMPORT_TOOL + "\" " + arguments + " 2>&1");
}

// Adds the quotes only and escapes nothing, so a path must not hold a double quote itself.
std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// The figure as the saver loads it, with the notes the loading left.
struct Loaded {
    ScriptData data;
    std::vector<ScriptNote> notes;
};

// The figure lives on the heap from the start: LoadScript fills it in place, and the caller
// receives the pointer without the data being moved or copied.
std::unique_ptr<Loaded> load(const std::string& script) {
    auto loaded = std::make_unique<Loaded>();
    LoadScript(script, loaded->data, &loaded->notes);
    return loaded;
}

// Frame `index` of the strip is `rows`, enlarged `scale` times inside `border` transparent
// pixels: the colour exactly where opaque, transparent where '.'.
void expectFrame(const ScriptData& data, std::int32_t index, const Rows& rows, std::int32_t scale = 1,
                 std::int32_t border = 0) {
    const Bitmap frame = data.ImageList1.imageWithMask(index);
    // The sizes are settled before any pixel is compared. Two columns at scale 3 with a border of
    // 1 must give 2 * 3 + 2 = 8 pixels. A failed ASSERT leaves only this function; the calling
    // test goes on.
    ASSERT_EQ(frame.width(), static_cast<std::int32_t>(rows[0].size()) * scale + 2 * border);
    ASSERT_EQ(frame.height(), static_cast<std::int32_t>(rows.size()) * scale + 2 * border);
    for (std::int32_t y = 0; y < frame.height(); ++y) {
        for (std::int32_t x = 0; x < frame.width(); ++x) {
            // Maps a pixel of the frame back to its cell in rows. Division rounds towards zero, so
            // with border 1 and scale 3 the border pixel x = 0 gives -1 / 3 = 0, the same as the
            // first column.
            const std::int32_t sx = (x - border) / scale;
            const std::int32_t sy = (y - border) / scale;
            // For that reason the left and top borders are told by x and y themselves, and only
            // the right and bottom ones by sx and sy: at x = 7 in a frame 8 wide, sx is 6 / 3 = 2,
            // past the two columns.
            const bool inside = x >= border && y >= border && sx < static_cast<std::int32_t>(rows[0].size()) &&
                                sy < static_cast<std::int32_t>(rows.size());
            const char c = inside ? rows[static_cast<std::size_t>(sy)][static_cast<std::size_t>(sx)] : '.';
            const Pixel got = frame.pixel(x, y);
            // For a transparent pixel only the mark counts, whatever colour bits lie beside it. An
            // opaque pixel must equal its colour exactly, so a mark left on it fails as well.
            if (c == '.') {
                EXPECT_EQ(got & kTransparentMark, kTransparentMark) << "frame " << index << " at " << x << "," << y;
            } else {
                EXPECT_EQ(got, kColours.at(c)) << "frame " << index << " at " << x << "," << y;
            }
        }
    }
}

// Collects the length of each step and checks on the way that the steps walk the strip in order.
// Steps count from 1 and pictures from 0, so step 1 must show picture 0.
std::vector<std::int32_t> durations(const ScriptData& data) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 1; i <= data.ScriptCount; ++i) {
        EXPECT_EQ(data.Script[i].Pattern, i - 1);
        out.push_back(data.Script[i].Duration);
    }
    return out;
}

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before a test compares them
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// A sheet of cells side by side in rows, as PNG; '.' is alpha 0.
std::vector<std::uint8_t> sheetPng(const Rows& rows) {
    Bitmap sheet(static_cast<std::int32_t>(rows[0].size()), static_cast<std::int32_t>(rows.size()));
    for (std::int32_t y = 0; y < sheet.height(); ++y) {
        for (std::int32_t x = 0; x < sheet.width(); ++x) {
            const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            // Transparency goes into the bitmap as the saver's own mark, which encodePng writes as
            // alpha 0; the tool then has to find it again from the PNG alone.
            sheet.setPixel(x, y, c == '.' ? kTransparentMark : kColours.at(c));
        }
    }
    return encodePng(sheet);
}

class ImportTest : public ::testing::Test {
protected:
    // The tool inherits this environment, so its messages come in the English the tests search
    // for. As a member it is set before a test's body starts and holds until the test is over.
    const testing::ScopedEnvironment english{"MORRAVIX_LANG", "en"};
    TempFolder folder;
};

// The sheet is 9 x 4 pixels, so a grid of 3x2 gives cells of 9 / 3 = 3 by 4 / 2 = 2, read row by
// row. Cell 2 holds a single opaque pixel and still counts as a frame; only the wholly empty cell
// at the end is dropped, leaving 5 of 6.
TEST_F(ImportTest, SheetBecomesAFolderThatLoadsEveryCell) {
    // Three by two cells of 3 x 2; the last one is empty.
    const Rows file{
        ".R..GB.M.",
        "RRRGGG...",
        ".W..KW...",
        "WWWKKK...",
    };
    const std::vector<std::uint8_t> png = sheetPng(file);
    const std::string source = folder.write("walk.png", std::string(png.begin(), png.end()));
    const std::string out = folder.file("figures/walk");
    // No --name is given, so the script and its pictures take their name from the source: walk.png
    // becomes walk.mvs and walk-000.bmp.
    const ToolRun run = runImport(quoted(source) + " --grid 3x2 --frame-ms 70 --out " + quoted(out));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("1 empty cells at the end were left out"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("frames: 5 of 3 x 2"), std::string::npos) << run.output;

    const auto loaded = load(folder.file("figures/walk/walk.mvs"));
    // A folder made by the tool must load without a single note, not merely load.
    EXPECT_TRUE(loaded->notes.empty());
    ASSERT_EQ(loaded->data.PatternCount, 5);
    expectFrame(loaded->data, 0, {".R.", "RRR"});
    expectFrame(loaded->data, 1, {".GB", "GGG"});
    expectFrame(loaded->data, 2, {".M.", "..."});
    expectFrame(loaded->data, 3, {".W.", "WWW"});
    expectFrame(loaded->data, 4, {".KW", "KKK"});
    // A step is left at the first tick after its duration: one less than the frame's time.
    EXPECT_EQ(durations(loaded->data), (std::vector<std::int32_t>{69, 69, 69, 69, 69}));
    // The position found must be the length of the one-line header, 26 bytes with its line end.
    // The picture list therefore follows the header directly, with the first frame's file as its
    // first entry.
    EXPECT_EQ(testing::readFile(folder.file("figures/walk/walk.mvs")).find("[PtnDef]\r\nwalk-000.bmp\r\n"),
              std::string("Made by morravix-import.\r\n").size());
}

// All four pixels are opaque, the top left one included, which is what calls for the border. The
// picture uses magenta too, so a fixed magenta key would turn that pixel transparent when the
// figure is loaded.
TEST_F(ImportTest, OpaqueCornerGetsABorderAndTheKeyIsAColourTheFrameLeavesFree) {
    // Magenta, the usual key, is used by the picture itself.
    const std::vector<std::uint8_t> png = sheetPng({"MR", "BW"});
    const std::string source = folder.write("still.png", std::string(png.begin(), png.end()));
    const ToolRun run = runImport(quoted(source) + " --scale 3 --out " + quoted(folder.file("out")));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("every frame got a one-pixel transparent border"), std::string::npos) << run.output;
    const auto loaded = load(folder.file("out/still.mvs"));
    ASSERT_EQ(loaded->data.PatternCount, 1);
    // The border is added after the enlargement and is not enlarged itself: 2 pixels at scale 3
    // make 6, and one on each side makes the frame 8 x 8.
    expectFrame(loaded->data, 0, {"MR", "BW"}, 3, 1);
    EXPECT_EQ(durations(loaded->data), (std::vector<std::int32_t>{99})); // the default 100 ms
}

// The same command runs twice against a folder that holds a foreign file, first without and then
// with --force, so the second run starts from what the first one left untouched.
TEST_F(ImportTest, AnExistingFolderIsKeptUnlessForced) {
    const std::vector<std::uint8_t> png = sheetPng({".R", "RR"});
    const std::string source = folder.write("a.png", std::string(png.begin(), png.end()));
    folder.write("out/keep.txt", "mine");
    const std::string out = quoted(folder.file("out"));

    const ToolRun refused = runImport(quoted(source) + " --out " + out);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("exists already: add --force to replace it"), std::string::npos) << refused.output;
    EXPECT_EQ(entries(folder.file("out")), (std::vector<std::string>{"keep.txt"}));
    // The folder beside the target is listed as well, so a working folder left over from the
    // refused run would show up here.
    EXPECT_EQ(entries(folder.root()), (std::vector<std::string>{"a.png", "out"}));

    const ToolRun forced = runImport(quoted(source) + " --force --name hop --out " + out);
    EXPECT_EQ(forced.exitCode, 0) << forced.output;
    // With --force the old folder is replaced as a whole, not merged into: keep.txt is gone. The
    // names follow --name rather than the source a.png.
    EXPECT_EQ(entries(folder.file("out")), (std::vector<std::string>{"hop-000.bmp", "hop.mvs"}));
    EXPECT_EQ(entries(folder.root()), (std::vector<std::string>{"a.png", "out"}));
}

TEST_F(ImportTest, BadSourcesAndArgumentsLeaveNothingBehind) {
    const std::vector<std::uint8_t> png = sheetPng({"RRRRRRR"});
    folder.write("seven.png", std::string(png.begin(), png.end()));
    folder.write("text.gif", "not a picture");
    // A GIF whose screen claims 65535 x 65535 pixels and holds nothing.
    folder.write("huge.gif", std::string("GIF89a\xFF\xFF\xFF\xFF\x00\x00\x00;", 14));
    // The length is passed along because the bytes contain zeros, at which a plain C string would
    // end. It must match the literal: 6 letters, 13 bytes up to the comma, the comma and 2 more
    // make 22.
    folder.write("cut.gif", std::string("GIF89a\x04\x00\x04\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF,\x00\x00", 22));
    // One command line with its expected exit code and a piece of the message that must appear
    // somewhere in the output.
    struct Case {
        std::string arguments;
        int exitCode;
        std::string says;
    };
    const std::string out = " --out " + quoted(folder.file("out"));
    // Code 1 means that the source could not be used, code 2 that the command line was wrong. A
    // GIF given with --grid is both unreadable and misused, and the answer is 2, so the misuse is
    // reported first. The huge screen is refused with its border counted in, 65535 + 2 = 65537,
    // and seven columns do not divide by two.
    const std::vector<Case> cases{
        {quoted(folder.file("seven.png")) + " --grid 2x1" + out, 1, "a sheet of 7 x 1 does not divide into a grid of 2 x 1"},
        {quoted(folder.file("text.gif")) + out, 1, "is no GIF, WebP or PNG file"},
        {quoted(folder.file("none.png")) + out, 1, "cannot read"},
#ifdef MORRAVIX_IMPORT_GIF
        {quoted(folder.file("huge.gif")) + out, 1, "the frames would be 65537 x 65537"},
        {quoted(folder.file("cut.gif")) + out, 1, "is no readable GIF"},
        {quoted(folder.file("cut.gif")) + " --grid 2x2" + out, 2, "--grid is for PNG sprite sheets"},
#else
        {quoted(folder.file("cut.gif")) + out, 1, "this build of morravix-import reads no GIF; the Linux build does"},
#endif
        {quoted(folder.file("seven.png")) + " --scale 0" + out, 2, "--scale 0: give a number from 1 to 16"},
        {quoted(folder.file("seven.png")) + " --grid 3" + out, 2, "--grid 3: give COLSxROWS"},
        {quoted(folder.file("seven.png")) + " --name a/b" + out, 2, "--name a/b: use letters"},
        {quoted(folder.file("seven.png")) + " --frames x" + out, 2, "unknown option: --frames"},
        {quoted(folder.file("seven.png")), 2, "usage: morravix-import SOURCE --out FOLDER"},
        {quoted(folder.file("seven.png")) + " --out", 2, "--out needs a value"},
    };
    // Taken once, after the sources are written. Each case must leave this very list, so neither
    // the output folder nor any working file may survive a failed run, and no case can disturb the
    // next.
    const std::vector<std::string> before = entries(folder.root());
    for (const Case& c : cases) {
        const ToolRun run = runImport(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << "\n" << run.output;
        EXPECT_EQ(entries(folder.root()), before) << c.arguments;
    }
}

TEST_F(ImportTest, HelpAndVersion) {
    const ToolRun help = runImport("--help");
    EXPECT_EQ(help.exitCode, 0);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // output begins with the text and nothing was printed ahead of it.
    EXPECT_EQ(help.output.rfind("usage: morravix-import SOURCE --out FOLDER", 0), 0u) << help.output;
    const ToolRun version = runImport("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output.rfind("morravix-import 1.", 0), 0u) << version.output;
}

#ifdef MORRAVIX_IMPORT_GIF
// One picture of a GIF: its rectangle on the canvas, its pixels as palette indices.
struct GifFrame {
    // Place of the picture's top left corner on the canvas. A picture may be smaller than the
    // canvas and then touches only its own rectangle.
    std::int32_t left = 0;
    std::int32_t top = 0;
    Rows rows; // '.' index 0, the transparent one; R 1, G 2, B 3; characters from 'd' on their code
    // What happens to the canvas once this picture's time is over, before the next one is drawn;
    // it never changes how the picture itself looks.
    int disposal = DISPOSE_DO_NOT;
    // In hundredths of a second, the unit of the file format, so 10 means 100 ms.
    int delayCs = 0;
    bool interlaced = false;
};

// The output callback of giflib. UserData is the vector that gifFile handed to EGifOpen, and each
// piece is appended to it. Returning the full length tells giflib that the write succeeded.
int writeToVector(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<std::vector<std::uint8_t>*>(gif->UserData)->insert(
        static_cast<std::vector<std::uint8_t>*>(gif->UserData)->end(), bytes, bytes + length);
    return length;
}

GifPixelType paletteIndex(char c) {
    switch (c) {
    case '.': return 0;
    case 'R': return 1;
    case 'G': return 2;
    case 'B': return 3;
    // A character from 128 up may be negative as a char; the cast to the unsigned pixel type
    // brings back the intended index, so the code 249 stays 249.
    default: return static_cast<GifPixelType>(c);
    }
}

// A GIF89a file of a 256-colour palette: 0 black, then red, green, blue, then colour i is
// (i, 255 - i, 7).
std::vector<std::uint8_t> gifFile(std::int32_t width, std::int32_t height, const std::vector<GifFrame>& frames) {
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, &writeToVector, &error);
    EXPECT_NE(gif, nullptr);
    // The entries start as zeros, which makes index 0 black. From 4 on every index has a colour of
    // its own, so a decoded pixel tells which index was drawn.
    std::vector<GifColorType> colours(256);
    for (int i = 4; i < 256; ++i) colours[static_cast<std::size_t>(i)] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i), 7};
    colours[1] = {255, 0, 0};
    colours[2] = {0, 255, 0};
    colours[3] = {0, 0, 255};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    // Has to come before the screen descriptor, because that call also writes the file's version
    // stamp.
    EGifSetGifVersion(gif, true);
    EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
    for (const GifFrame& frame : frames) {
        // The last value names index 0 as the transparent one. The block applies to the next
        // picture only, so it is written anew before every image descriptor.
        const GraphicsControlBlock control{frame.disposal, false, frame.delayCs, 0};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_OK);
        const auto w = static_cast<int>(frame.rows[0].size());
        const auto h = static_cast<int>(frame.rows.size());
        EXPECT_EQ(EGifPutImageDesc(gif, frame.left, frame.top, w, h, frame.interlaced, nullptr), GIF_OK);
        // giflib writes the lines in the order it is given them and only flags the picture as
        // interlaced, so the four passes are laid out here. Eight rows go out as 0, 4, 2, 6, 1, 3,
        // 5, 7; two rows as 0, 1.
        std::vector<int> order;
        if (frame.interlaced) {
            for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
                for (int y = start; y < h; y += step) order.push_back(y);
            }
        } else {
            for (int y = 0; y < h; ++y) order.push_back(y);
        }
        for (const int y : order) {
            std::vector<GifPixelType> line;
            for (const char c : frame.rows[static_cast<std::size_t>(y)]) line.push_back(paletteIndex(c));
            EXPECT_EQ(EGifPutLine(gif, line.data(), w), GIF_OK);
        }
    }
    // Closing writes the end of the file through the callback, so out is complete only after this
    // call. The colour map stays ours to free, since the screen descriptor made a copy.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// Built from the range, not from a pointer, so zero bytes in the picture data are kept.
std::string asText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST_F(ImportTest, GifFramesAreComposedWithTheirDisposal) {
    // The second picture covers columns 1 to 3 of rows 2 and 3, and the gap in "G.G" shows the
    // empty canvas. The third starts at column 3; its transparent pixel at column 3 of row 1 lets
    // the red of the first picture through, which gives ".RRRB.".
    const std::vector<GifFrame> frames{
        {0, 0, {".RRRR.", ".RRRR.", "......", "......"}, DISPOSE_DO_NOT, 10},
        {1, 2, {"GGG", "G.G"}, DISPOSE_BACKGROUND, 20, true},
        {3, 0, {"BBB", ".B.", "B.B"}, DISPOSE_PREVIOUS, 0},
        {0, 3, {"RG"}, DISPOSE_DO_NOT, 5},
    };
    const std::string source = folder.write("hop.gif", asText(gifFile(6, 4, frames)));
    const ToolRun run = runImport(quoted(source) + " --out " + quoted(folder.file("hop")));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const auto loaded = load(folder.file("hop/hop.mvs"));
    EXPECT_TRUE(loaded->notes.empty());
    ASSERT_EQ(loaded->data.PatternCount, 4);
    expectFrame(loaded->data, 0, {".RRRR.", ".RRRR.", "......", "......"});
    expectFrame(loaded->data, 1, {".RRRR.", ".RRRR.", ".GGG..", ".G.G.."});
    // The green frame's rectangle was cleared before the blue one was drawn.
    expectFrame(loaded->data, 2, {".RRBBB", ".RRRB.", "...B.B", "......"});
    // And the canvas from before the blue frame came back.
    expectFrame(loaded->data, 3, {".RRRR.", ".RRRR.", "......", "RG...."});
    // Centiseconds; the frame of no delay takes the default 100 ms.
    EXPECT_EQ(durations(loaded->data), (std::vector<std::int32_t>{99, 199, 99, 49}));
}

// Each source frame marks the pixel at 1,1 with a palette index of its own, 100 + i, from 100 to
// 249. The pixel's colour therefore tells which source frame was kept. The first row is
// transparent, so no border moves that pixel.
TEST_F(ImportTest, LongGifsAreSampledEvenlyAndKeepTheirRunningTime) {
    std::vector<GifFrame> frames;
    for (int i = 0; i < 150; ++i) frames.push_back({0, 0, {"..", std::string(".") + static_cast<char>(100 + i)}, DISPOSE_DO_NOT, 2});
    const std::string source = folder.write("long.gif", asText(gifFile(2, 2, frames)));
    const ToolRun run = runImport(quoted(source) + " --json --out " + quoted(folder.file("long")));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("150 frames sampled evenly down to 100"), std::string::npos) << run.output;
    const auto loaded = load(folder.file("long/long.mvs"));
    ASSERT_EQ(loaded->data.PatternCount, 100);
    std::int64_t shown = 0;
    for (std::int32_t k = 0; k < 100; ++k) {
        // The division rounds down: frames 0, 1, 2 and 3 are the source's 0, 1, 3 and 4, so every
        // third source frame is passed over.
        const int i = k * 150 / 100; // the source frame that frame k is
        const Bitmap frame = loaded->data.ImageList1.imageWithMask(k);
        EXPECT_EQ(frame.pixel(1, 1), (Pixel(100 + i) << 16) | (Pixel(255 - 100 - i) << 8) | 7) << k;
        // A kept frame also stands for the ones skipped after it. Frame 0 covers one source frame
        // of 20 ms and lasts 19; frame 1 covers sources 1 and 2 and lasts 39. For the last frame
        // next is 150, so nothing is lost at the end.
        const int next = (k + 1) * 150 / 100;
        EXPECT_EQ(loaded->data.Script[k + 1].Duration, (next - i) * 20 - 1) << k;
        // The one taken off for the loader's way of counting is added back before summing, so the
        // total can be compared with the source's 3000 ms.
        shown += loaded->data.Script[k + 1].Duration + 1;
    }
    EXPECT_EQ(shown, 150 * 20);
}

TEST_F(ImportTest, TooManyFramesAreRefusedWhateverTheirSize) {
    // One frame over the limit, and each a single pixel: the count alone must be enough to refuse
    // the file, however little memory the frames would need.
    const std::vector<GifFrame> frames(10001, GifFrame{0, 0, {"R"}, DISPOSE_DO_NOT, 1});
    const std::string source = folder.write("many.gif", asText(gifFile(1, 1, frames)));
    const ToolRun run = runImport(quoted(source) + " --out " + quoted(folder.file("many")));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("the source holds more frames of 1 x 1 than the 10000 that can be read"), std::string::npos)
        << run.output;
    EXPECT_EQ(entries(folder.root()), (std::vector<std::string>{"many.gif"}));
}
#endif

#ifdef MORRAVIX_IMPORT_WEBP
// One frame of an animated WebP. Its offsets must be even, because the format stores them halved.
struct WebpFrame {
    int left = 0;
    int top = 0;
    Rows rows; // '.' alpha 0, 'g' green at alpha 60, 'b' blue at alpha 200
    // Blending decides how this frame goes onto the canvas; dispose decides what becomes of its
    // rectangle afterwards.
    WebPMuxAnimBlend blend = WEBP_MUX_NO_BLEND;
    WebPMuxAnimDispose dispose = WEBP_MUX_DISPOSE_NONE;
    int durationMs = 0;
};

std::vector<std::uint8_t> webpFile(int width, int height, const std::vector<WebpFrame>& frames) {
    WebPMux* mux = WebPMuxNew();
    EXPECT_EQ(WebPMuxSetCanvasSize(mux, width, height), WEBP_MUX_OK);
    for (const WebpFrame& frame : frames) {
        const auto w = static_cast<int>(frame.rows[0].size());
        const auto h = static_cast<int>(frame.rows.size());
        std::vector<std::uint8_t> rgba;
        for (const std::string& row : frame.rows) {
            for (const char c : row) {
                // The two translucent letters are handled before the lookup because the shared
                // colour table does not hold them.
                const Pixel colour = c == '.' ? 0 : c == 'g' ? 0x00FF00 : c == 'b' ? 0x0000FF : kColours.at(c);
                const std::uint8_t alpha = c == '.' ? 0 : c == 'g' ? 60 : c == 'b' ? 200 : 255;
                rgba.insert(rgba.end(), {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                         static_cast<std::uint8_t>(colour), alpha});
            }
        }
        std::uint8_t* encoded = nullptr;
        // Lossless, so the opaque colours come back exactly and can be compared for equality. The
        // stride is in bytes, four a pixel. A size of 0 would mean that encoding failed.
        const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &encoded);
        EXPECT_GT(size, 0u);
        WebPMuxFrameInfo info{};
        info.bitstream = {encoded, size};
        info.x_offset = frame.left;
        info.y_offset = frame.top;
        info.duration = frame.durationMs;
        // Marks the entry as a frame of an animation; a still picture would have another id.
        info.id = WEBP_CHUNK_ANMF;
        info.dispose_method = frame.dispose;
        info.blend_method = frame.blend;
        // The last argument makes the mux copy the data, which is why the encoder's buffer can be
        // freed right afterwards.
        EXPECT_EQ(WebPMuxPushFrame(mux, &info, 1), WEBP_MUX_OK);
        WebPFree(encoded);
    }
    const WebPMuxAnimParams params{0, 0};
    EXPECT_EQ(WebPMuxSetAnimationParams(mux, &params), WEBP_MUX_OK);
    WebPData assembled{};
    EXPECT_EQ(WebPMuxAssemble(mux, &assembled), WEBP_MUX_OK);
    // The assembled file belongs to the caller, so its bytes are copied out before it is cleared.
    std::vector<std::uint8_t> out(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return out;
}

TEST_F(ImportTest, WebpFramesAreBlendedAndDisposed) {
    // The second frame covers columns 2 and 3 over the full height. When its time is up those
    // columns are cleared, the red below included, so the third picture keeps red only in columns
    // 0 and 1 of rows 2 and 3. The line between transparent and opaque lies somewhere between
    // alpha 60 and 200.
    const std::vector<WebpFrame> frames{
        {0, 0, {".RRR", "RRRR", "RRRR", "RRR."}, WEBP_MUX_NO_BLEND, WEBP_MUX_DISPOSE_NONE, 30},
        // Blended: alpha 0 keeps what is below, alpha 60 over nothing stays transparent.
        {2, 0, {"G.", ".G", "..", "Gg"}, WEBP_MUX_BLEND, WEBP_MUX_DISPOSE_BACKGROUND, 40},
        // Not blended: alpha 0 clears, alpha 200 is opaque.
        {0, 0, {"B.", "bG"}, WEBP_MUX_NO_BLEND, WEBP_MUX_DISPOSE_NONE, 50},
    };
    const std::vector<std::uint8_t> bytes = webpFile(4, 4, frames);
    const std::string source = folder.write("blend.webp", std::string(bytes.begin(), bytes.end()));
    const ToolRun run = runImport(quoted(source) + " --out " + quoted(folder.file("blend")));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The last frame's corner is opaque.
    EXPECT_NE(run.output.find("every frame got a one-pixel transparent border"), std::string::npos) << run.output;
    const auto loaded = load(folder.file("blend/blend.mvs"));
    ASSERT_EQ(loaded->data.PatternCount, 3);
    // Only the third frame has an opaque corner, yet all three carry the border: the frames of a
    // strip share one size.
    expectFrame(loaded->data, 0, {".RRR", "RRRR", "RRRR", "RRR."}, 1, 1);
    expectFrame(loaded->data, 1, {".RGR", "RRRG", "RRRR", "RRG."}, 1, 1);
    expectFrame(loaded->data, 2, {"B...", "BG..", "RR..", "RR.."}, 1, 1);
    EXPECT_EQ(durations(loaded->data), (std::vector<std::int32_t>{29, 39, 49}));
}
#endif

} // namespace
} // namespace morravix
