#pragma once
// The run report as a self-contained HTML page: the figures in a table and as
// inline SVG charts (damage by gun and by effect, hit points and shield over the
// run with its level-ups, kills per wave, coins, what hurt the hero).
#include <string>

#include "report/run_report.h"

namespace report {

// `heading` says which run it is (the replay's file, level and seed).
std::string RunReportHtml(const RunReport& report, const std::string& heading);

}  // namespace report
