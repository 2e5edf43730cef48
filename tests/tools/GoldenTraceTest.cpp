// One fixed run of the saver, pinned to the last bit of every single on every build.
//
// The motion is worked out in the x87's 80-bit extended format, which is long double on
// x86-64 Linux and under mingw-w64 alike, 32- and 64-bit; the C runtime of both starts the
// x87 with 64-bit mantissas and rounding to nearest. Sums, products, quotients, roots and
// the rounding to single are then exact to the last bit by IEEE's rules, so every build
// takes the very same paths. A build that works in float or double instead (SSE code, a
// 53-bit x87) drifts off within a few hundred ticks, and the digest tells the block.
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"
#include "tools/render/RenderRun.h"
#include "tools/render/Trace.h"

namespace morravix::testing {
namespace {

// In the system's own spelling: on Windows the script's folder ends at its last '\'.
std::string golden(const char* name) {
    return (std::filesystem::path(MORRAVIX_TEST_DATA) / "golden" / name).make_preferred().string();
}

struct GoldenRun {
    const char* name;
    const char* settings;
    const char* digest;
};

void PrintTo(const GoldenRun& run, std::ostream* out) { *out << run.name; }

class GoldenTrace : public ::testing::TestWithParam<GoldenRun> {};

#if defined(__i386__) || defined(__x86_64__)
TEST(GoldenTraceFpu, X87WorksWithSixtyFourBitMantissas) {
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    EXPECT_EQ(control & 0x0300, 0x0300) << "x87 precision control " << ((control >> 8) & 3) << " (3 is 64 bits)";
    EXPECT_EQ(control & 0x0C00, 0x0000) << "x87 rounding control " << ((control >> 10) & 3) << " (0 is to nearest)";
}
#endif

TEST_P(GoldenTrace, RunMatchesTheDigestByteForByte) {
    const GoldenRun& run = GetParam();
    render::RenderOptions options;
    options.desktop = golden("desktop.png");
    options.size = Size{640, 480};
    options.settings = golden(run.settings);
    options.scriptPath = golden("golden.mvs");
    options.ticks = 3000;
    options.seed = 2017;
    render::TraceDigest digest(100, options.ticks);
    std::int32_t figures = 0, frameWidth = 0, frameHeight = 0, steps = 0;

    const render::RunOutcome outcome = render::runSaver(options, [&](const render::TickView& view) {
        digest.add(view);
        figures = view.state.SpriteCount;
        frameWidth = view.state.script.ImageList1.width();
        frameHeight = view.state.script.ImageList1.height();
        steps = view.state.script.ScriptCount;
    });

    ASSERT_EQ(outcome.error, "");
    // The whole run as meant: the strip loaded, every figure found its place.
    EXPECT_EQ(frameWidth, 30);
    EXPECT_EQ(frameHeight, 40);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(figures, 12);
    const std::string expected = readFile(golden(run.digest));
    ASSERT_FALSE(expected.empty()) << golden(run.digest);
    EXPECT_EQ(digest.text(), expected);
}

INSTANTIATE_TEST_SUITE_P(Tools, GoldenTrace,
                         ::testing::Values(GoldenRun{"TypeA", "type-a.ini", "trace-type-a.txt"},
                                           GoldenRun{"TypeB", "type-b.ini", "trace-type-b.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morravix::testing
