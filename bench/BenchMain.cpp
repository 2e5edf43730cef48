// Runs the benchmarks, then prints one "RATIO <name> <value>" line per registered ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include <unistd.h>

#include "bench/BenchRatio.h"

namespace morravix::bench {

std::vector<Ratio>& ratios() {
    static std::vector<Ratio> registered;
    return registered;
}

namespace {

// "BM_Tick/50/repeats:5" is "BM_Tick/50" for the ratios.
std::string withoutRepetitions(std::string name) {
    const std::size_t suffix = name.find("/repeats:");
    if (suffix != std::string::npos) name.erase(suffix);
    return name;
}

// The console output as usual, keeping each benchmark's least CPU time per iteration over
// its repetitions: the run least disturbed by whatever else the machine does.
class RecordingReporter final : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that piped output and its RATIO lines stay plain.
    RecordingReporter() : ConsoleReporter(isatty(fileno(stdout)) != 0 ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const double time = run.GetAdjustedCPUTime();
            const auto [known, added] = cpuTimes.emplace(withoutRepetitions(run.benchmark_name()), time);
            if (!added && time < known->second) known->second = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpuTimes;
};

} // namespace
} // namespace morravix::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    morravix::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const morravix::bench::Ratio& ratio : morravix::bench::ratios()) {
        const auto measured = reporter.cpuTimes.find(ratio.measured);
        const auto baseline = reporter.cpuTimes.find(ratio.baseline);
        // A filtered run may leave out either side; then the ratio is not known.
        if (measured == reporter.cpuTimes.end() || baseline == reporter.cpuTimes.end() || baseline->second <= 0) continue;
        std::printf("RATIO %s %.3f\n", ratio.name.c_str(), measured->second / baseline->second);
    }
    return 0;
}
