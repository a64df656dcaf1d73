// The simulation's own figures, on one core (each benchmark plays in this process):
//   BM_DailyLevelSpeed  a daily level played by the default bot; `speed_factor` is
//                       the run's game seconds over its wall seconds (goal >= 200);
//   BM_Stress/N         `tarnwick sim --stress N`: N enemies chase the hero on map 0
//                       for 60 s; `mean_ms` and `p99_ms` of one engine step, in the
//                       main thread's CPU time (goals: p99 <= 4 ms at 2,000, <= 8 ms
//                       at 4,000). In the same run the floor loop (crowd_floor.h)
//                       plays the same N for the same frames: `floor_ms` is its mean
//                       frame and `game_over_floor` the game's mean over it (goal:
//                       <= 4 at 4,000);
//   BM_EndlessMemory    ten endless runs one after the other; `growth_percent` is the
//                       resident memory after the tenth over that after the first,
//                       less 100 (goal: within 5). Before each reading the allocator
//                       hands its free pages back, so what is counted is what the
//                       process still holds, not what a longer run once needed and
//                       freed; `heap_*_kib` are the bytes still allocated;
//   BM_EndlessHour/S    one endless run of 60 minutes of the run's clock (seed
//                       TARNWICK_BENCH_SEED, else 1); `rss_mb_5min` and `rss_mb_end`
//                       are the resident memory at 5 minutes and at the end (the sim's
//                       fields of the same names), `growth_percent` the second over the
//                       first less 100 (goal: within 2), `minutes` how long it lasted.
//                       /0 plays the endless level as it is: its waves grow without
//                       end, and the pools with the largest crowd so far. /1 plays the
//                       same level with every wave as one of its early ones (45 s, a
//                       spawn each 1.5 s): the load stays the same, so what grows is
//                       what the run keeps and should not.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "crowd_floor.h"
#include "platform/core/data_folder.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "sim/sim_run.h"
#include "sim/stress.h"

namespace {

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The process's resident memory once the allocator has returned its free pages.
double SettledResidentMiB() {
    ::malloc_trim(0);
    return ResidentMiB();
}

double HeapInUseKiB() {
    const struct mallinfo2 m = ::mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / 1024.0;
}

void BM_DailyLevelSpeed(benchmark::State& state) {
    eng::Log::SetConsoleEnabled(false);
    double game = 0, wall = 0;
    long long seed = 1;
    for (auto _ : state) {
        sim::SimRunSpec spec;
        spec.level = static_cast<int>(state.range(0));
        spec.seed = seed++;
        sim::SimRunResult r = sim::RunOne(spec);
        if (r.outcome == "error") state.SkipWithError(r.error.c_str());
        game += r.gameSeconds;
        wall += r.wallSeconds;
    }
    state.counters["speed_factor"] = wall > 0 ? game / wall : 0.0;
    state.counters["game_seconds"] = game / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DailyLevelSpeed)->Arg(1)->Arg(15)->Arg(31)->Iterations(3)->Unit(benchmark::kSecond);

void BM_Stress(benchmark::State& state) {
    eng::Log::SetConsoleEnabled(false);
    for (auto _ : state) {
        sim::StressResult r = sim::Stress(static_cast<int>(state.range(0)), 1.0f / 60.0f, 60.0);
        state.counters["mean_ms"] = r.meanMs;
        state.counters["p99_ms"] = r.p99Ms;
        state.counters["max_ms"] = r.maxMs;
        state.counters["fewest_enemies"] = r.fewestEnemies;
        bench::CrowdFloor floor(static_cast<int>(state.range(0)));
        const bench::FloorResult f = floor.Run(60.0, 1.0f / 60.0f, 0.02f);
        benchmark::DoNotOptimize(f.checksum);
        state.counters["floor_ms"] = f.meanMs;
        state.counters["game_over_floor"] = f.meanMs > 0 ? r.meanMs / f.meanMs : 0.0;
    }
}
BENCHMARK(BM_Stress)->Arg(1000)->Arg(2000)->Arg(4000)->Iterations(1)->Unit(benchmark::kSecond);

void BM_EndlessMemory(benchmark::State& state) {
    eng::Log::SetConsoleEnabled(false);
    for (auto _ : state) {
        double afterFirst = 0, afterLast = 0, heapFirst = 0, heapLast = 0, minutes = 0;
        for (int i = 0; i < 10; ++i) {
            sim::SimRunSpec spec;
            spec.endless = true;
            spec.seed = 100 + i;
            spec.maxSeconds = 1200.0;
            sim::SimRunResult r = sim::RunOne(spec);
            if (r.outcome == "error") state.SkipWithError(r.error.c_str());
            minutes += r.gameSeconds / 60.0;
            afterLast = SettledResidentMiB();
            heapLast = HeapInUseKiB();
            if (i == 0) {
                afterFirst = afterLast;
                heapFirst = heapLast;
            }
        }
        state.counters["after_first_mib"] = afterFirst;
        state.counters["after_tenth_mib"] = afterLast;
        state.counters["heap_after_first_kib"] = heapFirst;
        state.counters["heap_after_tenth_kib"] = heapLast;
        state.counters["growth_percent"] = afterFirst > 0 ? (afterLast / afterFirst - 1.0) * 100.0 : 0.0;
        state.counters["mean_minutes"] = minutes / 10.0;
    }
}
BENCHMARK(BM_EndlessMemory)->Iterations(1)->Unit(benchmark::kSecond);

// The endless level of data/levels.json with every wave the same, as a level file.
std::string SteadyEndlessLevel() {
    const std::string data = eng::DataFolder::Find(eng::DataFolder::Places(eng::Settings::Global()));
    std::ifstream in(std::filesystem::path(data) / "levels.json");
    nlohmann::json level = nlohmann::json::parse(in).at("endlessLevel");
    nlohmann::json waves = nlohmann::json::array();
    for (int i = 0; i < 90; ++i) waves.push_back({{"Time", 45}, {"SpawnRate", 1.5}});
    level["waves"] = waves;
    const std::string path = (std::filesystem::temp_directory_path() / "tarnwick-steady-endless.json").string();
    std::ofstream(path) << level.dump();
    return path;
}

void BM_EndlessHour(benchmark::State& state) {
    eng::Log::SetConsoleEnabled(false);
    const char* seed = std::getenv("TARNWICK_BENCH_SEED");
    const std::string levelFile = state.range(0) != 0 ? SteadyEndlessLevel() : std::string();
    for (auto _ : state) {
        sim::SimRunSpec spec;
        spec.levelFile = levelFile;
        spec.endless = true;
        spec.seed = seed ? std::atoll(seed) : 1;
        spec.maxSeconds = 3600.0;
        sim::SimRunResult r = sim::RunOne(spec);
        if (r.outcome == "error") state.SkipWithError(r.error.c_str());
        state.counters["rss_mb_5min"] = r.rssMb5Min;
        state.counters["rss_mb_end"] = r.rssMbEnd;
        state.counters["growth_percent"] = r.rssMb5Min > 0 ? (r.rssMbEnd / r.rssMb5Min - 1.0) * 100.0 : 0.0;
        state.counters["minutes"] = r.gameSeconds / 60.0;
        state.counters["peak_enemies"] = r.peakEnemies;
    }
}
BENCHMARK(BM_EndlessHour)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
