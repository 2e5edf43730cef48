// A short long run: six thousand checked ticks of 50 figures with a clock wrap midway,
// Type-A across 2^31 ms and Type-B across 2^32 ms.
#include <gtest/gtest.h>

#include <cstdint>

#include "bench/long-run/LongRun.h"

namespace {

using morravix::longrun::Scene;
using morravix::longrun::Settings;

struct WrapCase {
    const char* name;
    std::uint64_t wrap;
    std::int32_t dspMode;
};

class LongRunTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(LongRunTest, FiguresStayInsideAndStepOnAcrossTheWrap) {
    constexpr std::int64_t kTicks = 6000;
    Settings settings;
    settings.dspMode = GetParam().dspMode;
    // Midway through the run the clock passes the wrap.
    settings.startClock = static_cast<std::uint32_t>(GetParam().wrap - kTicks / 2 * settings.stepMs);
    Scene scene(settings);
    for (std::int64_t i = 0; i < kTicks; ++i) ASSERT_EQ(scene.tick(), "");
    EXPECT_EQ(scene.state().SpriteCount, morravix::longrun::kFigures);
}

INSTANTIATE_TEST_SUITE_P(Wraps, LongRunTest,
                         ::testing::Values(WrapCase{"TypeAPastHalfRange", std::uint64_t{1} << 31, 0},
                                           WrapCase{"TypeBPastFullRange", std::uint64_t{1} << 32, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
