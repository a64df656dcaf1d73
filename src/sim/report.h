#pragma once
// What a batch of simulated runs tells: the summary table on the terminal, the
// results as JSON and CSV, and a self-contained HTML report with inline SVG charts
// (win rate per level with its interval, run lengths, the hit points of a median
// run, kills per wave).
#include <map>
#include <string>
#include <vector>

#include "sim/batch.h"
#include "sim/sim_run.h"

namespace sim {

// One line per level: runs, wins, the win rate and its 95 % interval, the median
// length and damage taken, timeouts and failures, the median peak of live enemies,
// level-ups, boss fight and kills a minute; then, per level with wins, the guns held
// at the end of its winning runs and the cards they chose.
std::string SummaryTable(const std::vector<LevelSummary>& summary);

// Each throws std::runtime_error naming the file when it cannot be written.
void WriteJson(const std::string& path, const std::vector<SimRunResult>& runs, const std::vector<LevelSummary>& summary);
// The per-run columns of the JSON (kills as "kind:n;...", cards and guns joined by ";").
void WriteCsv(const std::string& path, const std::vector<SimRunResult>& runs);
// DIR/report.html and DIR/win_rate.svg.
void WriteReport(const std::string& dir, const std::vector<SimRunResult>& runs, const std::vector<LevelSummary>& summary);

// "Pistol 12, SMG 9": the counts, most first.
std::string CountList(const std::map<std::string, int>& counts);

// The charts, each a complete <svg> element.
std::string WinRateSvg(const std::vector<LevelSummary>& summary);
std::string RunLengthSvg(const std::vector<SimRunResult>& runs);
std::string HitPointsSvg(const SimRunResult& run);
std::string KillsPerWaveSvg(const std::vector<SimRunResult>& runs);

}  // namespace sim
