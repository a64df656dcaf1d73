#pragma once
// Many simulated runs: the runs of a batch (levels × runs, seed S + run index), each
// played in a child process of its own so that runs share no engine, random source
// or store, up to `jobs` at once; and the summary per level.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sim/sim_run.h"

namespace sim {

struct BatchSpec {
    std::vector<int> levels;  // daily levels in order (ignored with endless)
    bool endless = false;
    int runs = 10;            // per level
    long long seed = 1;       // run i of a level has seed + i
    std::string bot = "default";
    float frameTime = 1.0f / 60.0f;
    double maxSeconds = 0.0;  // 0: the default for the kind of run
    std::map<std::string, std::string> store;
    std::string levelFile;
    std::string recordDir;    // a replay per run in this folder, or none
    std::string events;       // the game event log of the one run, or none
};

// The batch's runs, level by level, in run order.
std::vector<SimRunSpec> ExpandRuns(const BatchSpec& batch);
// The replay file name of a run: "level03-seed0042.replay", "endless-seed0007.replay".
std::string ReplayFileName(const SimRunSpec& run);

// Called as each run ends (in the order they end): the result, how many are done.
using RunFinished = std::function<void(const SimRunResult&, size_t done, size_t total)>;
// Plays every run in a child process, at most `jobs` at once (at least 1); the
// results in the order of `runs`. A child that dies gives an "error" result.
std::vector<SimRunResult> RunBatch(const std::vector<SimRunSpec>& runs, int jobs, const RunFinished& onFinished);

// [SECTION] Summary

struct LevelSummary {
    int level = 0;  // 0: endless
    int runs = 0, wins = 0, losses = 0, timeouts = 0, errors = 0;
    double winRate = 0.0, winLow = 0.0, winHigh = 0.0;  // 95 % Wilson interval, over runs without errors
    double medianSeconds = 0.0;  // run length (the run's clock)
    double medianDamage = 0.0;
    double medianWaves = 0.0;
    double medianKills = 0.0;
    double medianKillsPerMinute = 0.0;
    double medianPeakEnemies = 0.0;
    double medianLevelUps = 0.0;
    double medianCoinsEarned = 0.0;
    double medianBossSeconds = 0.0;  // over the runs that killed the boss
    int bossKills = 0;               // runs that killed the boss
    // How many winning runs held each gun at the end, and chose each card (once a run).
    std::map<std::string, int> gunsInWins, cardsInWins;
    double gameSeconds = 0.0, wallSeconds = 0.0;  // sums: game / wall is the speed factor
};

// One entry per level in the order first met.
std::vector<LevelSummary> Summarize(const std::vector<SimRunResult>& runs);
// 95 % Wilson score interval of `wins` out of `n` (0..1); {0, 0} for n = 0.
std::pair<double, double> WilsonInterval(int wins, int n);
double Median(std::vector<double> values);
// The index of the run whose length is the median of its level's (the report's "median run").
size_t MedianRun(const std::vector<SimRunResult>& runs, int level);

nlohmann::json SummaryJson(const std::vector<LevelSummary>& summary);

}  // namespace sim
