#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tests/support/BmpWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/StepLineTable.h"
#include "content/ScriptLoader.h"
#include "runtime/Bitmap.h"
#include "runtime/Geometry.h"
#include "runtime/Errors.h"
#include "runtime/Texts.h"

namespace morravix {

// gtest finds it beside the type.
void PrintTo(const ScriptNote& note, std::ostream* out) {
    *out << "line " << note.line << ": " << note.text.text(Language::English);
}

namespace {

using testing::BmpHeader;
using testing::RgbImage;
using testing::TempFolder;
using testing::solidImage;

constexpr Pixel kBackground = 0x123456; // never a colour of a fixture frame
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kYellow = 0xFFFF00;
constexpr std::uint32_t kWhite = 0xFFFFFF;

std::string crlfLines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (const std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// A w x h image split into four quadrants of the given colours (top-left, top-right,
// bottom-left, bottom-right).
RgbImage quadrants(std::int32_t w, std::int32_t h, std::uint32_t tl, std::uint32_t tr, std::uint32_t bl, std::uint32_t br) {
    RgbImage image = solidImage(w, h, 0);
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            const bool right = x >= w / 2;
            const bool bottom = y >= h / 2;
            image.set(x, y, bottom ? (right ? br : bl) : (right ? tr : tl));
        }
    }
    return image;
}

// Frame `index` of the strip drawn over a plain background: transparent pixels show it.
Bitmap drawnFrame(const ScriptData& data, std::int32_t index) {
    Bitmap target(data.ImageList1.width(), data.ImageList1.height(), kBackground);
    data.ImageList1.draw(target, index, 0, 0);
    return target;
}

std::vector<ScriptStep> steps(const ScriptData& data) {
    std::vector<ScriptStep> out;
    for (std::int32_t i = 1; i <= data.ScriptCount; ++i) out.push_back(data.Script[i]);
    return out;
}

MATCHER_P2(IsStep, pattern, duration, "") {
    return arg.Pattern == pattern && arg.Duration == duration;
}

MATCHER(SameStep, "") {
    return std::get<0>(arg).Pattern == std::get<1>(arg).Pattern && std::get<0>(arg).Duration == std::get<1>(arg).Duration;
}

// The notes as morravix-check's JSON shows them, in English.
MATCHER_P2(IsNote, line, text, "") {
    return arg.line == line && arg.text.text(Language::English) == text;
}

// Three 4 x 4 frames whose top-left pixel is white, so that pixel is transparent.
class ScriptLoader : public ::testing::Test {
protected:
    void SetUp() override { folder.writeThreeFrames(); }

    // Writes the script and loads it, collecting notes.
    void load(std::string_view scriptText) {
        LoadScript(folder.write("test.mvs", scriptText), data, &notes);
    }

    TempFolder folder;
    ScriptData data;
    std::vector<ScriptNote> notes;
};

TEST_F(ScriptLoader, ExampleScriptFillsStripAndTable) {
    RgbImage walk1 = solidImage(6, 5, kRed);
    walk1.set(0, 0, kWhite);
    folder.writeBmp("walk1.bmp", walk1);
    folder.writeBmp("img/turn.bmp", quadrants(12, 10, kWhite, kBlue, kYellow, kGreen));
    load(crlfLines({"Morravix sample script", "[PtnDef]", "walk1.bmp", "walk2.bmp", "img\\turn.bmp", "[/PtnDef]",
                    "[ScriptDef]", "0-200", "1-200", "2-$190", "1-200", "[/ScriptDef]"}));

    EXPECT_EQ(data.PatternCount, 3);
    EXPECT_EQ(data.ImageList1.count(), 3);
    EXPECT_EQ(data.ImageList1.width(), 6);
    EXPECT_EQ(data.ImageList1.height(), 5);
    EXPECT_THAT(steps(data), ::testing::ElementsAre(IsStep(0, 200), IsStep(1, 200), IsStep(2, 400), IsStep(1, 200)));
    // The frames of other sizes are stretched to the first one's, and the author is told.
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(4, "frame walk2.bmp is 4 x 4: stretched to the first frame's 6 x 5"),
                                              IsNote(5, "frame img\\turn.bmp is 12 x 10: stretched to the first frame's 6 x 5")));
    // Frame 2 is the sub-folder's, halved to 6 x 5, its white corner keyed out.
    const Bitmap turn = drawnFrame(data, 2);
    EXPECT_EQ(turn.pixel(0, 0), kBackground);
    EXPECT_EQ(turn.pixel(5, 0), kBlue);
    EXPECT_EQ(turn.pixel(0, 4), kYellow);
    EXPECT_EQ(turn.pixel(5, 4), kGreen);
    EXPECT_EQ(drawnFrame(data, 0).pixel(0, 0), kBackground);
    EXPECT_EQ(drawnFrame(data, 0).pixel(5, 4), kRed);
}

class StepLine : public ScriptLoader, public ::testing::WithParamInterface<testing::StepLineCase> {};

TEST_P(StepLine, IsTakenOrEndsTheSection) {
    const testing::StepLineCase& c = GetParam();
    load(testing::stepLineScript(c.line));
    ASSERT_EQ(data.PatternCount, 3);
    if (c.valid) {
        EXPECT_THAT(steps(data), ::testing::ElementsAre(IsStep(0, 100), IsStep(c.pattern, c.duration), IsStep(1, 100)));
        EXPECT_TRUE(notes.empty());
    } else {
        EXPECT_THAT(steps(data), ::testing::ElementsAre(IsStep(0, 100)));
        EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(testing::kStepLineNumber, std::string(c.note))));
    }
    // The saver asks for no notes and gets the same table.
    ScriptData plain;
    LoadScript(folder.file("test.mvs"), plain);
    EXPECT_THAT(steps(plain), ::testing::Pointwise(SameStep(), steps(data)));
}

INSTANTIATE_TEST_SUITE_P(Table, StepLine, ::testing::ValuesIn(testing::stepLineCases()));

// The text and the frames come from memory: the frame source is asked for each frame line,
// and nothing is read from disk.
TEST(ScriptFromBytes, LoadsWithTheFramesTheSourceGives) {
    const std::map<std::string, std::vector<std::uint8_t>> files{
        {"a.bmp", testing::bmpBytes(solidImage(3, 2, kRed))},
        {"b.bmp", testing::bmpBytes(solidImage(6, 4, kBlue))},
    };
    std::vector<std::string> asked;
    const FrameSource frames = [&](const std::string& line, std::uint64_t, std::vector<std::uint8_t>& bytes) {
        asked.push_back(line);
        const auto found = files.find(line);
        if (found == files.end()) return FrameFile::Missing;
        bytes = found->second;
        return FrameFile::Read;
    };
    ScriptData data;
    std::vector<ScriptNote> notes;
    LoadScript(crlfLines({"[PtnDef]", "a.bmp", "b.bmp", "c.bmp", "[/PtnDef]", "[ScriptDef]", "1-20", "[/ScriptDef]"}), frames,
               data, &notes);
    EXPECT_EQ(asked, (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
    EXPECT_EQ(data.PatternCount, 2);
    EXPECT_EQ(data.ImageList1.width(), 3);
    EXPECT_EQ(data.ImageList1.height(), 2);
    EXPECT_THAT(steps(data), ::testing::ElementsAre(IsStep(1, 20)));
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(3, "frame b.bmp is 6 x 4: stretched to the first frame's 3 x 2"),
                                              IsNote(4, "frame file not found: c.bmp")));

    // Every load starts afresh, from bytes as from a path.
    LoadScript("no sections", frames, data);
    EXPECT_EQ(data.PatternCount, 0);
    EXPECT_EQ(data.ScriptCount, 0);
    EXPECT_EQ(data.ImageList1.count(), 0);
    EXPECT_EQ(data.ImageList1.width(), 64);
}

// A caller that must end (a signal arrived) stops the loading between two frames: what was
// loaded stays, nothing further is read, and no error or note comes of it.
TEST_F(ScriptLoader, StopEndsTheLoadingBetweenFrames) {
    int asked = 0;
    LoadScript(folder.write("stop.mvs", crlfLines({"[PtnDef]", "walk1.bmp", "walk2.bmp", "walk3.bmp", "[/PtnDef]",
                                                   "[ScriptDef]", "0-5", "[/ScriptDef]"})),
               data, &notes, [&] { return ++asked > 2; });
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(data.PatternCount, 2);
    EXPECT_EQ(data.ImageList1.count(), 2);
    EXPECT_EQ(data.ScriptCount, 0);
    EXPECT_TRUE(notes.empty());
}

TEST_F(ScriptLoader, NoStepCanNameAFrameWhenNoneIsLoaded) {
    load(crlfLines({"[PtnDef]", "[/PtnDef]", "[ScriptDef]", "0-100", "[/ScriptDef]"}));
    EXPECT_EQ(data.PatternCount, 0);
    EXPECT_EQ(data.ScriptCount, 0);
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(4, "step 0-100 names frame 0, but no frames are loaded")));
}

TEST_F(ScriptLoader, NoFileAtThePathLeavesAnEmptyStrip) {
    folder.makeFolder("folder.mvs");
    for (const std::string& path : {std::string(), folder.file("folder.mvs"), folder.file("missing.mvs")}) {
        SCOPED_TRACE(path);
        // A load before shows that everything is reset, not merely left alone.
        LoadScript(folder.write("full.mvs", crlfLines({"[PtnDef]", "walk1.bmp", "[/PtnDef]", "[ScriptDef]", "0-9"})),
                   data);
        ASSERT_EQ(data.PatternCount, 1);
        ASSERT_EQ(data.ScriptCount, 1);

        notes.clear();
        LoadScript(path, data, &notes);
        EXPECT_EQ(data.PatternCount, 0);
        EXPECT_EQ(data.ScriptCount, 0);
        EXPECT_EQ(data.ImageList1.count(), 0);
        EXPECT_EQ(data.ImageList1.width(), 64);
        EXPECT_EQ(data.ImageList1.height(), 64);
        EXPECT_TRUE(notes.empty());
    }
}

struct MarkerCase {
    const char* marker;
    std::int32_t patterns;
};

class FrameMarker : public ScriptLoader, public ::testing::WithParamInterface<MarkerCase> {};

// A marker is the whole line, exactly; leading blanks are skipped before every line.
TEST_P(FrameMarker, IsComparedWhole) {
    load(crlfLines({GetParam().marker, "walk1.bmp", "[/PtnDef]"}));
    EXPECT_EQ(data.PatternCount, GetParam().patterns);
}

INSTANTIATE_TEST_SUITE_P(Table, FrameMarker,
                         ::testing::Values(MarkerCase{"[PtnDef]", 1}, MarkerCase{"   [PtnDef]", 1},
                                           MarkerCase{"\t [PtnDef]", 1}, MarkerCase{"[PtnDef] ", 0},
                                           MarkerCase{"[ptndef]", 0}, MarkerCase{"x[PtnDef]", 0}));

TEST_F(ScriptLoader, EndMarkerWithTrailingBlankIsAFrameLine) {
    load(crlfLines({"[PtnDef]", "walk1.bmp", "[/PtnDef] ", "walk2.bmp", "[/PtnDef]", "[ScriptDef]", "0-5", "[/ScriptDef]"}));
    EXPECT_EQ(data.PatternCount, 1);
    EXPECT_THAT(steps(data), ::testing::ElementsAre(IsStep(0, 5)));
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(3, "frame file not found: [/PtnDef]<blank>")));
}

TEST_F(ScriptLoader, NoMarkersMeansNothingLoaded) {
    load(crlfLines({"walk1.bmp", "[ScriptDef]", "0-100", "[/ScriptDef]"}));
    EXPECT_EQ(data.PatternCount, 0);
    EXPECT_EQ(data.ScriptCount, 0);
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(0, "no [PtnDef] line"), IsNote(0, "no [ScriptDef] line")));
}

TEST_F(ScriptLoader, ScriptSectionBeforeFrameSectionIsNeverFound) {
    load(crlfLines({"[ScriptDef]", "0-100", "[/ScriptDef]", "[PtnDef]", "walk1.bmp", "[/PtnDef]"}));
    EXPECT_EQ(data.PatternCount, 1);
    EXPECT_EQ(data.ScriptCount, 0);
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(0, "no [ScriptDef] line")));
}

TEST_F(ScriptLoader, HundredFramesAtMost) {
    std::string text = "[PtnDef]\r\n";
    for (int i = 0; i < 101; ++i) text += "walk1.bmp\r\n";
    text += crlfLines({"[/PtnDef]", "[ScriptDef]", "99-10", "100-10"});
    load(text);
    EXPECT_EQ(data.PatternCount, 100);
    EXPECT_EQ(data.ImageList1.count(), 100);
    EXPECT_THAT(steps(data), ::testing::ElementsAre(IsStep(99, 10)));
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(101, "100 frames reached"),
                                              IsNote(106, "step 100-10 names frame 100, but only 100 frames are loaded")));
}

// Full sections that close at their markers loaded everything they hold: no note. A line
// after the 100th frame is still read by the search for the script section.
TEST_F(ScriptLoader, FullSectionsClosedAtTheirMarkersLeaveNoNote) {
    std::string text = "[PtnDef]\r\n";
    for (int i = 0; i < 100; ++i) text += "walk1.bmp\r\n";
    text += "[/PtnDef]\r\n[ScriptDef]\r\n";
    for (int i = 0; i < 500; ++i) text += "99-10\r\n";
    load(text + "[/ScriptDef]\r\n");
    EXPECT_EQ(data.PatternCount, 100);
    EXPECT_EQ(data.ScriptCount, 500);
    EXPECT_THAT(notes, ::testing::IsEmpty());

    text = "[PtnDef]\r\n";
    for (int i = 0; i < 100; ++i) text += "walk1.bmp\r\n";
    load(text + crlfLines({"[ScriptDef]", "99-10", "[/ScriptDef]"}));
    EXPECT_THAT(steps(data), ::testing::ElementsAre(IsStep(99, 10)));
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(101, "100 frames reached")));
}

TEST_F(ScriptLoader, AStopEndsTheLoadingBetweenFramesWithoutAnError) {
    folder.writeBmp("walk1.bmp", solidImage(4, 4, kRed));
    const std::string script =
        folder.write("stop.mvs", crlfLines({"[PtnDef]", "walk1.bmp", "walk1.bmp", "walk1.bmp", "[/PtnDef]", "[ScriptDef]",
                                            "0-10", "[/ScriptDef]"}));
    for (const int askedBeforeStop : {0, 1, 2, 10}) {
        SCOPED_TRACE(askedBeforeStop);
        int asked = 0;
        LoadScript(script, data, nullptr, [&] { return asked++ >= askedBeforeStop; });
        // Asked before each frame line; after a stop nothing more is read.
        EXPECT_EQ(data.PatternCount, std::min(askedBeforeStop, 3));
        EXPECT_EQ(data.ScriptCount, askedBeforeStop >= 3 ? 1 : 0);
        EXPECT_EQ(asked, std::min(askedBeforeStop + 1, 3));
    }
}

TEST_F(ScriptLoader, FiveHundredStepsAtMost) {
    std::string text = crlfLines({"[PtnDef]", "walk1.bmp", "walk2.bmp", "[/PtnDef]", "[ScriptDef]"});
    for (int i = 1; i <= 501; ++i) text += std::to_string(i % 2) + "-" + std::to_string(i) + "\r\n";
    load(text);
    ASSERT_EQ(data.ScriptCount, 500);
    EXPECT_THAT(data.Script[1], IsStep(1, 1));
    EXPECT_THAT(data.Script[500], IsStep(0, 500));
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(505, "500 steps reached")));
}

struct StripBudgetCase {
    const char* name;
    std::int32_t width; // of the run-length frame that the script names first, then
    std::int32_t height;
    const char* first;  // the first frame line
    std::int32_t patterns;
    Size strip;
    std::int32_t line;
    const char* note;
};

class StripBudget : public ScriptLoader, public ::testing::WithParamInterface<StripBudgetCase> {};

// Whatever the frame files claim, the strip keeps at most 100 frames of 1024 x 1024 in
// pixels, decodes no more than that, and stays within what loading may hold; the section
// ends with a note at the first frame past a limit.
TEST_P(StripBudget, EndsTheFrameSection) {
    const StripBudgetCase& c = GetParam();
    const std::vector<std::uint8_t> huge = testing::uniformRleBmpBytes(c.width, c.height, kRed);
    folder.write("huge.bmp", std::string(huge.begin(), huge.end()));
    std::string text = crlfLines({"[PtnDef]", c.first});
    for (int i = 0; i < 30; ++i) text += "huge.bmp\r\n";
    load(text + crlfLines({"[/PtnDef]", "[ScriptDef]", "0-10"}));
    EXPECT_EQ(data.PatternCount, c.patterns);
    EXPECT_EQ(data.ImageList1.width(), c.strip.width);
    EXPECT_EQ(data.ImageList1.height(), c.strip.height);
    EXPECT_EQ(data.ScriptCount, c.patterns > 0 ? 1 : 0);
    EXPECT_THAT(notes, ::testing::Contains(IsNote(c.line, c.note)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StripBudget,
    ::testing::Values(
        // 25 frames of 4 Mi pixels fill the strip.
        StripBudgetCase{"StripFull", 2048, 2048, "huge.bmp", 25, {2048, 2048}, 26, "frame memory limit reached: 25 frames of 2048 x 2048"},
        // One small picture claiming 8192 x 8192, named again and again, is decoded once.
        StripBudgetCase{"DecodedOnce", 8192, 8192, "walk1.bmp", 2, {4, 4}, 4,
                        "frame work limit reached: huge.bmp is 8192 x 8192, more than the 37748720 pixels left to decode"},
        // As the first frame it would hold 256 MiB in the strip beside 320 MiB of decoding.
        StripBudgetCase{"FirstTooLargeToDecode", 8192, 8192, "huge.bmp", 0, {64, 64}, 2,
                        "frame memory limit reached: huge.bmp is 8192 x 8192; decoding it takes 335544320 bytes, and "
                        "loading can still hold 268173254"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptLoader, ScriptMarkerInFrameSectionEndsIt) {
    load(crlfLines({"[PtnDef]", "walk1.bmp", "[ScriptDef]", "0-100", "[/ScriptDef]"}));
    EXPECT_EQ(data.PatternCount, 1);
    EXPECT_EQ(data.ScriptCount, 0);
    // The author is told what the marker was taken for, and not that it is missing.
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(3, "[ScriptDef] stands inside the frame section: is [/PtnDef] missing?")));

    // A second script marker after it is found.
    notes.clear();
    load(crlfLines({"[PtnDef]", "walk1.bmp", "[ScriptDef]", "0-100", "[ScriptDef]", "0-300"}));
    EXPECT_THAT(steps(data), ::testing::ElementsAre(IsStep(0, 300)));
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(3, "[ScriptDef] stands inside the frame section: is [/PtnDef] missing?"),
                                              IsNote(0, "file ends inside the script section")));
}

TEST_F(ScriptLoader, FullPathFrameLineNamesNoFile) {
    for (const std::string& line : {folder.file("walk2.bmp"), std::string("C:\\walk2.bmp")}) {
        SCOPED_TRACE(line);
        notes.clear();
        load(crlfLines({"[PtnDef]", "walk1.bmp", line, "walk3.bmp", "[/PtnDef]"}));
        EXPECT_EQ(data.PatternCount, 1);
        EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(3, "frame line " + line +
                                                                " is a full path: frames are looked up in the script's folder, so it "
                                                                "loads only when the script is named without a folder"),
                                                  IsNote(0, "no [ScriptDef] line")));
    }
}

// A marker in another letter case is no marker; the author is told which it would be.
TEST_F(ScriptLoader, AMarkerInAnotherLetterCaseIsNamed) {
    load(crlfLines({"[ptndef]", "[PtnDef]", "walk1.bmp", "[/PTNDEF]", "[Scriptdef]"}));
    EXPECT_EQ(data.PatternCount, 1);
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(1, "[ptndef] is not the marker [PtnDef]: markers match letter for letter, case included"),
                                              IsNote(4, "[/PTNDEF] is not the marker [/PtnDef]: markers match letter for letter, case included"),
                                              IsNote(5, "[Scriptdef] is not the marker [ScriptDef]: markers match letter for letter, case included"),
                                              IsNote(0, "no [ScriptDef] line")));
}

TEST_F(ScriptLoader, FolderIsNoFrameFile) {
    folder.makeFolder("frames.bmp");
    load(crlfLines({"[PtnDef]", "walk1.bmp", "frames.bmp", "walk2.bmp"}));
    EXPECT_EQ(data.PatternCount, 1);
}

TEST_F(ScriptLoader, FramesTakeTheFirstFramesSize) {
    folder.writeBmp("big.bmp", quadrants(8, 8, kWhite, kRed, kGreen, kBlue));
    folder.writeBmp("small.bmp", quadrants(2, 2, kWhite, kYellow, kBlue, kRed));
    load(crlfLines({"[PtnDef]", "walk1.bmp", "big.bmp", "small.bmp", "[/PtnDef]"}));
    ASSERT_EQ(data.PatternCount, 3);
    EXPECT_EQ(data.ImageList1.width(), 4);
    EXPECT_EQ(data.ImageList1.height(), 4);

    const Bitmap shrunk = drawnFrame(data, 1);
    const Bitmap enlarged = drawnFrame(data, 2);
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 4; ++x) {
            SCOPED_TRACE(::testing::Message() << "x " << x << " y " << y);
            const bool right = x >= 2;
            const bool bottom = y >= 2;
            // The white top-left quadrant is each frame's colour key.
            EXPECT_EQ(shrunk.pixel(x, y), bottom ? (right ? kBlue : kGreen) : (right ? kRed : kBackground));
            EXPECT_EQ(enlarged.pixel(x, y), bottom ? (right ? kRed : kBlue) : (right ? kYellow : kBackground));
        }
    }
}

TEST_F(ScriptLoader, EachFrameHasItsOwnColourKey) {
    RgbImage first = solidImage(2, 1, kRed);
    first.set(1, 0, kBlue);
    RgbImage second = solidImage(2, 1, kBlue);
    second.set(1, 0, kRed);
    folder.writeBmp("first.bmp", first);
    folder.writeBmp("second.bmp", second, BmpHeader::Core12);
    load(crlfLines({"[PtnDef]", "first.bmp", "second.bmp", "[/PtnDef]"}));
    ASSERT_EQ(data.PatternCount, 2);
    EXPECT_EQ(drawnFrame(data, 0).pixel(0, 0), kBackground);
    EXPECT_EQ(drawnFrame(data, 0).pixel(1, 0), kBlue);
    EXPECT_EQ(drawnFrame(data, 1).pixel(0, 0), kBackground);
    EXPECT_EQ(drawnFrame(data, 1).pixel(1, 0), kRed);
}

TEST_F(ScriptLoader, CtrlZEndsTheFileMidLine) {
    load("[PtnDef]\r\nwalk1.bmp\r\nwalk2.bmp\r\n[/PtnDef]\r\n[ScriptDef]\r\n0-100\r\n1-2\x1A" "00\r\n0-100\r\n");
    EXPECT_THAT(steps(data), ::testing::ElementsAre(IsStep(0, 100), IsStep(1, 2)));
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(0, "file ends inside the script section")));

    notes.clear();
    load("[PtnDef]\r\nwalk1.bmp\r\nwalk\x1A" "2.bmp\r\n");
    EXPECT_EQ(data.PatternCount, 1);
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(3, "frame file not found: walk"), IsNote(0, "no [ScriptDef] line")));
}

// Linux editors write LF line ends; such a script loads as its CR LF twin does.
TEST_F(ScriptLoader, LineFeedsAloneEndLines) {
    load("[PtnDef]\nwalk1.bmp\n[/PtnDef]\n[ScriptDef]\n0-100\n[/ScriptDef]\n");
    EXPECT_EQ(data.PatternCount, 1);
    EXPECT_THAT(steps(data), ::testing::ElementsAre(IsStep(0, 100)));
    EXPECT_THAT(notes, ::testing::IsEmpty());

    // Line ends mixed in one file, and the line numbers of the notes counting each.
    notes.clear();
    load("[PtnDef]\r\nwalk1.bmp\nwalk2.bmp\r\nnone.bmp\n");
    EXPECT_EQ(data.PatternCount, 2);
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(4, "frame file not found: none.bmp"), IsNote(0, "no [ScriptDef] line")));
}

TEST_F(ScriptLoader, AByteOrderMarkBeforeAMarkerIsNamed) {
    load("\xEF\xBB\xBF[PtnDef]\r\nwalk1.bmp\r\n[ScriptDef]\r\n");
    EXPECT_EQ(data.PatternCount, 0);
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(1, Message(&Texts::noteByteOrderMark, {"[PtnDef]"}).text(Language::English)),
                                              IsNote(0, "no [PtnDef] line"), IsNote(0, "no [ScriptDef] line")));
}

TEST_F(ScriptLoader, FramesInSubFoldersAndOtherLetterCase) {
    folder.writeBmp("img/walk1.bmp", solidImage(3, 3, kRed));
    folder.writeBmp("Art/Deep/Turn.Bmp", solidImage(3, 3, kBlue));
    // As on Windows, a file name's trailing blanks and dots do not count.
    load(crlfLines({"[PtnDef]", "img\\walk1.bmp", "IMG\\Walk1.BMP", "img/walk1.bmp", "art\\deep\\turn.bmp",
                    "img\\walk1.bmp . ", "art\\deep\\turn2.bmp", "[/PtnDef]"}));
    EXPECT_EQ(data.PatternCount, 5);
    EXPECT_EQ(data.ImageList1.width(), 3);
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(7, "frame file not found: art\\deep\\turn2.bmp"),
                                              IsNote(0, "no [ScriptDef] line")));
}

struct FrameErrorCase {
    const char* name;
    std::string bytes;
    std::string_view message;
};

class FrameError : public ScriptLoader, public ::testing::WithParamInterface<FrameErrorCase> {};

std::string bmpText(const RgbImage& image) {
    const std::vector<std::uint8_t> bytes = testing::bmpBytes(image);
    return std::string(bytes.begin(), bytes.end());
}

// An info header of the given size where only 12 and 40 (and the later 108, 124) exist.
std::string withInfoHeaderSize(std::uint8_t size) {
    std::string bytes = bmpText(solidImage(2, 2, kRed));
    bytes[14] = static_cast<char>(size);
    return bytes;
}

// Loading stops at the bad frame; the frames and steps before it stay.
TEST_P(FrameError, StopsLoadingAndKeepsWhatCameBefore) {
    folder.write("bad.bmp", GetParam().bytes);
    try {
        load(crlfLines({"[PtnDef]", "walk1.bmp", "walk2.bmp", "bad.bmp", "walk3.bmp", "[/PtnDef]", "[ScriptDef]", "0-1"}));
        FAIL() << "no error raised";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), GetParam().message);
    }
    EXPECT_EQ(data.PatternCount, 2);
    EXPECT_EQ(data.ImageList1.count(), 2);
    EXPECT_EQ(data.ImageList1.width(), 4);
    EXPECT_EQ(data.ScriptCount, 0);
    // The author learns which line and file the error came from.
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(4, Message(&Texts::noteFrameError, {"bad.bmp"}).text(Language::English))));
}

std::vector<FrameErrorCase> frameErrorCases() {
    std::vector<FrameErrorCase> cases{
        {"Text", "just some text, no bitmap", kJapaneseTexts.invalidBitmap},
        {"WrongMagic", "MB" + bmpText(solidImage(2, 2, kRed)).substr(2), kJapaneseTexts.invalidBitmap},
        {"InfoHeader16", withInfoHeaderSize(16), kJapaneseTexts.invalidBitmap},
        {"InfoHeader64", withInfoHeaderSize(64), kJapaneseTexts.invalidBitmap},
        {"PixelsCutShort", bmpText(solidImage(4, 4, kRed)).substr(0, 60), kJapaneseTexts.streamReadError},
    };
    const std::string full = bmpText(solidImage(2, 2, kRed));
    for (std::size_t size = 1; size <= 13; ++size) {
        cases.push_back({"", full.substr(0, size), kJapaneseTexts.streamReadError});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, FrameError, ::testing::ValuesIn(frameErrorCases()),
                         [](const ::testing::TestParamInfo<FrameErrorCase>& info) {
                             return info.param.name[0] != '\0' ? std::string(info.param.name)
                                                                : "Bytes" + std::to_string(info.param.bytes.size());
                         });

struct FirstFrameSizeCase {
    std::int32_t width;
    std::int32_t height;
    bool sizesTheStrip;
};

class FirstFrameSize : public ScriptLoader, public ::testing::WithParamInterface<FirstFrameSizeCase> {};

TEST_P(FirstFrameSize, MustFitTheStrip) {
    const FirstFrameSizeCase& c = GetParam();
    folder.writeBmp("first.bmp", solidImage(c.width, c.height, kRed));
    const std::string script = crlfLines({"[PtnDef]", "first.bmp", "walk1.bmp", "[/PtnDef]", "[ScriptDef]", "0-1"});
    if (c.sizesTheStrip) {
        load(script);
        EXPECT_EQ(data.PatternCount, 2);
        EXPECT_EQ(data.ImageList1.width(), c.width);
        EXPECT_EQ(data.ImageList1.height(), c.height);
        EXPECT_EQ(data.ScriptCount, 1);
    } else {
        try {
            load(script);
            FAIL() << "no error raised";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), kJapaneseTexts.invalidImageSize);
        }
        EXPECT_EQ(data.PatternCount, 0);
        EXPECT_EQ(data.ImageList1.count(), 0);
        EXPECT_EQ(data.ImageList1.width(), 64);
        EXPECT_EQ(data.ImageList1.height(), 64);
        EXPECT_EQ(data.ScriptCount, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FirstFrameSize,
                         ::testing::Values(FirstFrameSizeCase{0, 3, false}, FirstFrameSizeCase{3, 0, false},
                                           FirstFrameSizeCase{1, 32769, false}, FirstFrameSizeCase{1, 32768, true},
                                           FirstFrameSizeCase{1, 1, true}));

TEST_F(ScriptLoader, EmptyFrameFile) {
    folder.write("empty.bmp", "");
    // As the first frame it cannot size the strip.
    EXPECT_THROW(load(crlfLines({"[PtnDef]", "empty.bmp", "walk1.bmp"})), Error);
    EXPECT_EQ(data.PatternCount, 0);

    // Later it has no pixels to put into the frame copy, which keeps the previous frame
    // (here a scaled one) and its key: that image comes again, without an error.
    notes.clear();
    folder.writeBmp("big.bmp", quadrants(8, 8, kWhite, kRed, kGreen, kBlue));
    load(crlfLines({"[PtnDef]", "walk1.bmp", "big.bmp", "empty.bmp", "walk2.bmp", "[/PtnDef]"}));
    ASSERT_EQ(data.PatternCount, 4);
    EXPECT_EQ(data.ImageList1.count(), 4);
    EXPECT_EQ(drawnFrame(data, 2), drawnFrame(data, 1));
    EXPECT_EQ(drawnFrame(data, 2).pixel(3, 0), kRed);
    EXPECT_EQ(drawnFrame(data, 2).pixel(0, 0), kBackground);
    EXPECT_EQ(drawnFrame(data, 3).pixel(3, 0), kGreen);
}

// A file past the size limit: the sparse rest of a wrong file picked, and lines beyond the
// limit that would be steps.
struct SizeLimitCase {
    const char* name;
    std::uint64_t stepsAt; // where the last step line starts
    std::int32_t steps;
    const char* endNote;
};

class ScriptSizeLimit : public ScriptLoader, public ::testing::WithParamInterface<SizeLimitCase> {};

TEST_P(ScriptSizeLimit, NothingPastItIsRead) {
    const std::string path = folder.write("big.mvs", crlfLines({"[PtnDef]", "walk1.bmp", "[/PtnDef]", "[ScriptDef]", "0-10"}));
    std::filesystem::resize_file(path, GetParam().stepsAt);
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << "0-20\r\n";
    }
    LoadScript(path, data, &notes);
    EXPECT_EQ(data.PatternCount, 1);
    EXPECT_EQ(data.ScriptCount, GetParam().steps);
    EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(0, GetParam().endNote)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptSizeLimit,
    ::testing::Values(SizeLimitCase{"EndingAtTheLimit", kMaxScriptFileSize - 6, 2, "file ends inside the script section"},
                      SizeLimitCase{"PastTheLimit", kMaxScriptFileSize, 1,
                                    "the script file is larger than 16 MiB: nothing after its first 16 MiB is read"},
                      SizeLimitCase{"OneGibibyte", std::uint64_t{1} << 30, 1,
                                    "the script file is larger than 16 MiB: nothing after its first 16 MiB is read"}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// A script from Japanese Windows on Linux: its text in Shift-JIS or converted to UTF-8, its
// files' names kept as Shift-JIS bytes or converted, in any pairing. The names hold 表
// (95 5C) and ソ (83 5C), whose trail byte is "\".
struct EncodingCase {
    const char* name;
    bool scriptInShiftJis;
    bool filesInShiftJis;
};

constexpr std::string_view kShowSjis = "\x95\x5C\x8E\xA6.bmp";                     // 表示.bmp
constexpr std::string_view kShowUtf8 = "\xE8\xA1\xA8\xE7\xA4\xBA.bmp";
constexpr std::string_view kSoftSjis = "\x83\x5C\x83\x74\x83\x67";                 // ソフト
constexpr std::string_view kSoftUtf8 = "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88";
constexpr std::string_view kSoSjis = "\x83\x5C.bmp";                               // ソ.bmp
constexpr std::string_view kSoUtf8 = "\xE3\x82\xBD.bmp";

class ScriptEncoding : public ScriptLoader, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(ScriptEncoding, FramesLoadWhicheverWayTheNamesCame) {
    const EncodingCase& c = GetParam();
    const bool fileSjis = c.filesInShiftJis;
    folder.writeBmp(std::string(fileSjis ? kShowSjis : kShowUtf8), solidImage(3, 3, kRed));
    folder.writeBmp(std::string(fileSjis ? kSoftSjis : kSoftUtf8) + "/" + std::string(fileSjis ? kSoSjis : kSoUtf8),
                    solidImage(3, 3, kBlue));
    const bool lineSjis = c.scriptInShiftJis;
    const std::string show(lineSjis ? kShowSjis : kShowUtf8);
    const std::string soft = std::string(lineSjis ? kSoftSjis : kSoftUtf8) + "\\" + std::string(lineSjis ? kSoSjis : kSoUtf8);
    load(crlfLines({"[PtnDef]", show, soft, "[/PtnDef]", "[ScriptDef]", "0-10", "1-10", "[/ScriptDef]"}));
    EXPECT_EQ(data.PatternCount, 2);
    EXPECT_EQ(data.ScriptCount, 2);
    if (lineSjis == fileSjis) {
        EXPECT_THAT(notes, ::testing::IsEmpty());
    } else {
        // The notes show the lines as text, whichever their encoding.
        const std::string found = " was found under its name in the other encoding (Shift-JIS or UTF-8)";
        EXPECT_THAT(notes, ::testing::ElementsAre(IsNote(2, std::string(kShowUtf8) + found),
                                                  IsNote(3, std::string(kSoftUtf8) + "\\" + std::string(kSoUtf8) + found)));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptEncoding,
                         ::testing::Values(EncodingCase{"ShiftJisScriptShiftJisNames", true, true},
                                           EncodingCase{"ShiftJisScriptUtf8Names", true, false},
                                           EncodingCase{"Utf8ScriptShiftJisNames", false, true},
                                           EncodingCase{"Utf8ScriptUtf8Names", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptLoader, TheScriptPathIsFoundInEitherEncoding) {
    const std::string script = crlfLines({"[PtnDef]", "walk1.bmp", "[/PtnDef]"});
    folder.write(std::string(kSoftUtf8) + "/a.mvs", script);
    folder.writeBmp(std::string(kSoftUtf8) + "/walk1.bmp", solidImage(3, 3, kRed));
    folder.write(std::string(kShowSjis), script);
    for (const std::string& asked : {folder.file(std::string(kSoftSjis) + "/a.mvs"), folder.file(std::string(kShowUtf8))}) {
        SCOPED_TRACE(asked);
        const std::optional<FoundFile> found = findScriptFile(asked);
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->converted);
        // The frames come from the folder found.
        LoadScript(asked, data);
        EXPECT_EQ(data.PatternCount, 1);
    }
    EXPECT_FALSE(findScriptFile(folder.file("\x83\xFF.mvs")));
    EXPECT_FALSE(findScriptFile(folder.file("walk1.bmp"))->converted);
}
#endif

} // namespace
} // namespace morravix
