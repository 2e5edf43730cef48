// Ratios between two benchmarks of the run, printed at its end as "RATIO <name> <value>":
// the time of `measured` per iteration over the time of `baseline`, both by CPU time, each
// the least over the benchmark's repetitions when it has several.
//
//   MORRAVIX_BENCH_RATIO(decode_256, "BM_DecodeBmp256", "BM_CopyBmp256Bytes");
#pragma once

#include <string>
#include <vector>

namespace morravix::bench {

struct Ratio {
    std::string name;
    std::string measured; // benchmark names with their arguments ("BM_Tick/50"), no "/repeats:N"
    std::string baseline;
};

std::vector<Ratio>& ratios();

struct RatioRegistration {
    RatioRegistration(std::string name, std::string measured, std::string baseline) {
        ratios().push_back({std::move(name), std::move(measured), std::move(baseline)});
    }
};

} // namespace morravix::bench

#define MORRAVIX_BENCH_RATIO(name, measured, baseline) \
    static const ::morravix::bench::RatioRegistration morravix_ratio_##name{#name, measured, baseline}
