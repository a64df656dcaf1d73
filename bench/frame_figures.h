#pragma once
// Frame-time figures shared by the level-frame benchmarks: mean and p99 of the
// measured frames, and the 2,000/1,000 ratios that show how the cost grows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace bench_support {

struct FrameFigures {
    double mean = 0, p99 = 0;
};

// Mean and p99 (nearest rank) of frame times in ms; `ms` must not be empty.
inline FrameFigures FiguresOf(const std::vector<double>& ms) {
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    FrameFigures f;
    for (double v : ms) f.mean += v;
    f.mean /= static_cast<double>(ms.size());
    const auto rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(sorted.size())));
    f.p99 = sorted[std::min(sorted.size() - 1, rank - 1)];
    return f;
}

// Keeps n's figures in `results` (one map per benchmark) and writes mean_ms, p99_ms and
// enemies; at n = 2,000 also the ratios to the 1,000 run of the same benchmark.
inline void ReportFrameFigures(benchmark::State& state, std::map<int, FrameFigures>& results, int n,
                               const FrameFigures& f) {
    results[n] = f;
    state.counters["mean_ms"] = f.mean;
    state.counters["p99_ms"] = f.p99;
    state.counters["enemies"] = static_cast<double>(n);
    if (n == 2000 && results.count(1000)) {
        state.counters["mean_2000_over_1000"] = f.mean / results[1000].mean;
        state.counters["p99_2000_over_1000"] = f.p99 / results[1000].p99;
    }
}

}  // namespace bench_support
