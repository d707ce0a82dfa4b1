// One benchmark case's times across its runs, summed up as medians for the ratios the benches print.
#pragma once
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstddef>
#include <vector>

namespace bench_support {

/// Median of the single runs, or the median the library computed when repetitions were asked for.
struct Series {
    std::vector<double> runs;
    double median = -1.0;
    double Value() const {
        if (median >= 0.0) return median;
        if (runs.empty()) return -1.0;
        std::vector<double> sorted = runs;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t mid = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[mid] : 0.5 * (sorted[mid - 1] + sorted[mid]);
    }
    bool Repeated() const { return runs.size() > 1 || median >= 0.0; }
};

/// Real and processor time: on a shared machine the real time also holds the time others had the core.
struct RunTimes {
    Series real, cpu;
    /// Takes a single run's times or the median aggregate's; other aggregates are left out.
    void Add(const benchmark::BenchmarkReporter::Run& run) {
        if (run.run_type == benchmark::BenchmarkReporter::Run::RT_Iteration) {
            real.runs.push_back(run.GetAdjustedRealTime());
            cpu.runs.push_back(run.GetAdjustedCPUTime());
        } else if (run.aggregate_name == "median") {
            real.median = run.GetAdjustedRealTime();
            cpu.median = run.GetAdjustedCPUTime();
        }
    }
};

} // namespace bench_support
