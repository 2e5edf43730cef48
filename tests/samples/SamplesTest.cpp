// The shipped sample scripts, driven through the built tools as an author or the README
// pictures use them: every sample loads to its end markers, and renders in both modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/Bitmap.h"
#include "runtime/ImageFile.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSamples = MORRAVIX_SAMPLES_DIR;
// Built from kSamples, so it must stay below it: objects at this level are initialized in the
// order they are written.
const fs::path kDesktop = kSamples / "desktop" / "desktop.png";

// Keeps spaces in a path from splitting it into several arguments. The text itself must hold no
// single quote, which would end the quoting early.
std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// Error output is folded into the normal output, so a failed assertion can print what the tool
// complained about.
morravix::testing::ToolRun run(const std::string& command) {
    return morravix::testing::runTool(command + " 2>&1");
}

// Read as binary so that the CRs arrive on every platform; declaredBy strips them itself.
std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// What a script declares, read straight from its text: the lines between the markers of
// each section. Scripts end their lines with CR LF.
struct Declared {
    std::vector<std::string> frames;
    std::vector<std::pair<int, int>> steps;
};

// A leading "$" marks hexadecimal: "$1F" gives 31, while "31" is read as decimal.
int sampleNumber(const std::string& text) {
    return text.starts_with("$") ? std::stoi(text.substr(1), nullptr, 16) : std::stoi(text);
}

// This is a deliberately simple second reader, independent of the tool, so the two can be
// compared. Markers must match a whole line exactly, and lines outside both sections are ignored.
Declared declaredBy(const fs::path& script) {
    Declared declared;
    std::istringstream text(readFile(script));
    std::string line;
    enum class Section { None, Frames, Steps } section = Section::None;
    while (std::getline(text, line, '\n')) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "[PtnDef]") section = Section::Frames;
        else if (line == "[ScriptDef]") section = Section::Steps;
        else if (line == "[/PtnDef]" || line == "[/ScriptDef]") section = Section::None;
        else if (section == Section::Frames) declared.frames.push_back(line);
        else if (section == Section::Steps) {
            // The numbers on either side of the first dash make a step: "$A-5" gives {10, 5}.
            const std::size_t dash = line.find('-');
            declared.steps.emplace_back(sampleNumber(line.substr(0, dash)), sampleNumber(line.substr(dash + 1)));
        }
    }
    return declared;
}

std::vector<fs::path> sampleScripts() {
    std::vector<fs::path> scripts;
    for (const auto& entry : fs::recursive_directory_iterator(kSamples)) {
        if (entry.is_regular_file() && entry.path().extension() == ".mvs") scripts.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting keeps the order of the tests the same from
    // run to run.
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        root_ = fs::temp_directory_path() / ("morravix-samples-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(root_);
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload is used because an exception leaving a destructor would end the
        // program.
        fs::remove_all(root_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    fs::path operator/(const std::string& name) const { return root_ / name; }

private:
    fs::path root_;
};

// Decoded PNG pixels of alpha 0 carry the mark in their top byte.
bool isTransparent(morravix::Pixel pixel) {
    return (pixel & morravix::kTransparentMark) == morravix::kTransparentMark;
}

// The set keeps each distinct pixel value once, which makes the lookups in the render test cheap.
std::set<morravix::Pixel> coloursOf(const morravix::Bitmap& bitmap) {
    return {bitmap.pixels().begin(), bitmap.pixels().end()};
}

class SampleTest : public testing::TestWithParam<fs::path> {};

TEST_P(SampleTest, LoadsEveryDeclaredFrameAndStepUpToItsEndMarkers) {
    const fs::path& script = GetParam();
    const Declared declared = declaredBy(script);
    ASSERT_GE(declared.frames.size(), 6u);
    ASSERT_LE(declared.frames.size(), 8u);

    TempFolder temp;
    const morravix::testing::ToolRun check = run(quoted(MORRAVIX_CHECK_TOOL) + " script --json --frames " +
                                    quoted((temp / "frames").string()) + " " + quoted(script.string()));
    // The exit code comes first, since the output of a failed run would only make the searches
    // below fail confusingly.
    ASSERT_EQ(check.exitCode, 0) << check.output;
    const std::string& json = check.output;
    EXPECT_NE(json.find("\"Error\":null"), std::string::npos) << json;
    // A section that ends early leaves a note; ending at the markers leaves none.
    EXPECT_NE(json.find("\"Notes\":[]"), std::string::npos) << json;

    std::smatch count;
    ASSERT_TRUE(std::regex_search(json, count, std::regex(R"("PatternCount":(\d+))")));
    ASSERT_EQ(std::stoul(count[1]), declared.frames.size());

    std::vector<std::pair<int, int>> loaded;
    std::smatch steps;
    // The lazy group stops at the first "]" that is followed by another: from
    // "Steps":[[1,2],[3,4]] it takes [1,2],[3,4] and leaves later lists in the output alone.
    ASSERT_TRUE(std::regex_search(json, steps, std::regex(R"("Steps":\[(.*?\])\])")));
    // The iterator below refers to this string and to the regex without copying them, so both need
    // names and must outlive the loop.
    const std::string list = steps[1];
    const std::regex pair(R"(\[(\d+),(\d+)\])");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), pair); it != std::sregex_iterator(); ++it) {
        loaded.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    }
    // Both sides are plain integers in script order, so a step written in hexadecimal equals the
    // decimal one the tool prints.
    EXPECT_EQ(loaded, declared.steps);

    // Every frame as the saver holds it: its corner transparent (each frame's top-left pixel
    // is its colour key) with a figure on it, and a transparent border so Type-B leaves no trail.
    for (std::size_t n = 0; n < declared.frames.size(); ++n) {
        char name[32];
        // The tool numbers its files from zero with three digits, so the first declared frame is
        // frame-000.png.
        std::snprintf(name, sizeof name, "frame-%03zu.png", n);
        SCOPED_TRACE(declared.frames[n]);
        const morravix::Bitmap frame = morravix::loadImageFile((temp / "frames" / name).string());
        ASSERT_GE(frame.width(), 32);
        ASSERT_LE(frame.width(), 64);
        ASSERT_GE(frame.height(), 32);
        ASSERT_LE(frame.height(), 64);
        std::size_t opaque = 0;
        std::size_t opaqueBorder = 0;
        for (std::int32_t y = 0; y < frame.height(); ++y) {
            for (std::int32_t x = 0; x < frame.width(); ++x) {
                const bool transparent = isTransparent(frame.pixel(x, y));
                const bool border = x == 0 || y == 0 || x == frame.width() - 1 || y == frame.height() - 1;
                if (!transparent) ++opaque;
                if (!transparent && border) ++opaqueBorder;
            }
        }
        EXPECT_TRUE(isTransparent(frame.pixel(0, 0)));
        EXPECT_EQ(opaqueBorder, 0u);
        // The division is on integers: a 32 x 32 frame has 1024 pixels, so more than 204 must be
        // opaque.
        EXPECT_GT(opaque, static_cast<std::size_t>(frame.width() * frame.height() / 5));
    }
}

struct ModeCase {
    int dspMode;
    const char* name;
};

// GoogleTest finds this overload through the type's namespace and prints the mode's name instead
// of its raw bytes.
void PrintTo(const ModeCase& mode, std::ostream* out) {
    *out << mode.name;
}

class SampleRenderTest : public testing::TestWithParam<std::tuple<fs::path, ModeCase>> {};

TEST_P(SampleRenderTest, DrawsTheFiguresOverTheDesktopInTheMode) {
    const auto& [script, mode] = GetParam();
    const morravix::Bitmap desktop = morravix::loadImageFile(kDesktop.string());
    ASSERT_FALSE(desktop.empty());
    const std::set<morravix::Pixel> desktopColours = coloursOf(desktop);

    TempFolder temp;
    const fs::path ini = temp / "morravix.ini";
    // The stream is a temporary that closes at the end of the statement, so the settings are fully
    // on disk before the tool reads them.
    std::ofstream(ini) << "[Morravix]\r\nSpeed=10\r\nMorravixCnt=6\r\nDspMode=" << mode.dspMode
                       << "\r\nScript=" << script.string() << "\r\n";
    const fs::path out = temp / "picture.png";
    // The picture gets the desktop's own size, so that the same index means the same place in both
    // when they are compared below.
    const std::string size = std::to_string(desktop.width()) + "x" + std::to_string(desktop.height());
    const morravix::testing::ToolRun render = run(quoted(MORRAVIX_RENDER_TOOL) + " --desktop " + quoted(kDesktop.string()) +
                                     " --size " + size + " --settings " + quoted(ini.string()) + " --script " +
                                     quoted(script.string()) + " --ticks 150 --seed 5 --out " + quoted(out.string()));
    ASSERT_EQ(render.exitCode, 0) << render.output;
    ASSERT_TRUE(fs::is_regular_file(out));

    const morravix::Bitmap picture = morravix::loadImageFile(out.string());
    ASSERT_EQ(picture.width(), desktop.width());
    ASSERT_EQ(picture.height(), desktop.height());
    const std::set<morravix::Pixel> colours = coloursOf(picture);
    ASSERT_GT(colours.size(), 1u) << "the picture is all one colour";

    // The figures are there: the picture holds colours of the frames that the desktop lacks.
    TempFolder frames;
    // The frames are exported by the check tool, so the colours searched for are those of the
    // frames as loaded, not of the source images.
    ASSERT_EQ(run(quoted(MORRAVIX_CHECK_TOOL) + " script --frames " + quoted((frames / "f").string()) + " " +
                  quoted(script.string())).exitCode, 0);
    std::size_t figureColours = 0;
    for (const auto& entry : fs::directory_iterator(frames / "f")) {
        for (const morravix::Pixel colour : coloursOf(morravix::loadImageFile(entry.path().string()))) {
            // Transparent pixels aren't drawn and desktop colours prove nothing, so both are left
            // out. A colour shared by several frames is counted once for each, which does no harm
            // because only a count above zero matters.
            if (!isTransparent(colour) && !desktopColours.contains(colour) && colours.contains(colour)) {
                ++figureColours;
            }
        }
    }
    EXPECT_GT(figureColours, 0u);

    std::size_t black = 0;
    std::size_t asDesktop = 0;
    // The two counts are independent: a pixel that is black in the desktop as well adds to both.
    for (std::size_t i = 0; i < picture.pixels().size(); ++i) {
        if (picture.pixels()[i] == morravix::kBlack) ++black;
        if (picture.pixels()[i] == desktop.pixels()[i]) ++asDesktop;
    }
    const std::size_t all = picture.pixels().size();
    if (mode.dspMode == 0) {
        // Type-A: a black screen with spots of desktop.
        EXPECT_GT(black, all / 2);
        EXPECT_GT(asDesktop, 0u);
    } else {
        // Type-B: the desktop stays, the figures cover a small part of it.
        EXPECT_GT(asDesktop, all / 2);
        // A picture identical to the desktop would pass the check above, so at least one pixel has
        // to differ.
        EXPECT_LT(asDesktop, all);
    }
}

// The result becomes part of a test name, so file names may use only letters, digits and
// underscores, and must be unique across all the sample folders, since the folder is dropped.
std::string scriptName(const fs::path& script) {
    return script.stem().string();
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleTest, testing::ValuesIn(sampleScripts()),
                         [](const testing::TestParamInfo<fs::path>& info) { return scriptName(info.param); });

INSTANTIATE_TEST_SUITE_P(Samples, SampleRenderTest,
                         testing::Combine(testing::ValuesIn(sampleScripts()),
                                          testing::Values(ModeCase{0, "TypeA"}, ModeCase{1, "TypeB"})),
                         [](const testing::TestParamInfo<std::tuple<fs::path, ModeCase>>& info) {
                             // Each script is paired with both modes, and the suffix keeps the two
                             // names apart: walk.mvs would give walk_TypeA and walk_TypeB.
                             return scriptName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

} // namespace
