/*
 * Turns the results of a batch of simulated runs into a console table, a JSON file, a CSV file,
 * SVG charts and an HTML page. The functions keep no state between calls: each works from the
 * runs, the per-level summaries or both, and the summaries must be computed beforehand. Every
 * chart function returns one complete svg element as text, which is why WriteReport can place the
 * charts straight into its page and also save one as a file of its own. Level labels, count lists
 * and CSV quoting come from small shared helpers, so the outputs agree on them.
 */
#include "sim/report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "report/svg_chart.h"

// [SECTION] Table, JSON and CSV
// [SECTION] Charts
// [SECTION] The HTML report

namespace sim {

namespace {

// The chart helpers are shared with the run report.
using report::svg::Clock;
using report::svg::Escape;
using report::svg::Fmt;
using report::svg::Frame;
using report::svg::NiceMax;
using report::svg::WriteFile;
using report::svg::XLabel;
using report::svg::YAxis;
// A using-declaration cannot rename what it brings in, so a function pointer gives Open a clearer
// local name. Calls through it must pass every argument, since default arguments do not carry over
// to a pointer.
constexpr auto SvgOpen = &report::svg::Open;

// Level 0 stands for the endless mode in summaries and runs alike.
std::string LevelName(int level) { return level == 0 ? "endless" : std::to_string(level); }

// Quotes a field only when it holds a comma, a quote or a newline, and doubles the quotes inside
// it: a"b,c becomes "a""b,c", while a plain name passes unchanged.
std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Joins with semicolons so that a list stays within one CSV column. An empty list gives an empty
// string.
std::string Join(const std::vector<std::string>& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) out += (i ? ";" : "") + v[i];
    return out;
}

}  // namespace

// [SECTION] Table, JSON and CSV

// "Pistol 12, SMG 9": by count, most first, then by name.
std::string CountList(const std::map<std::string, int>& counts) {
    // The copy into a vector is needed because a map cannot be reordered by value. It starts out
    // in name order, and the stable sort keeps that order among equal counts.
    std::vector<std::pair<std::string, int>> v(counts.begin(), counts.end());
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string out;
    for (const auto& [name, n] : v) out += (out.empty() ? "" : ", ") + name + " " + std::to_string(n);
    return out.empty() ? "-" : out;
}

// One row per level, then the guns and cards of the winning runs, then the simulation speed. The
// last two parts appear only when there is something to show.
std::string SummaryTable(const std::vector<LevelSummary>& summary) {
    std::ostringstream s;
    s << "level     runs  wins  win rate  95 % interval   median length  median damage  timeouts  errors"
         "   peak  level-ups  boss s  kills/min\n";
    double game = 0, wall = 0;
    for (const LevelSummary& l : summary) {
        // snprintf never writes past this buffer but cuts a longer row short, including its
        // newline, so a new column may need a larger size. The field widths have to stay in step
        // with the header text above.
        char line[260];
        std::snprintf(line, sizeof line,
                      "%-8s %5d %5d   %5.1f %%  [%5.1f, %5.1f]  %13s  %13.0f  %8d  %6d  %5.0f  %9.1f  %6.0f  %9.0f\n",
                      LevelName(l.level).c_str(), l.runs, l.wins, l.winRate * 100, l.winLow * 100, l.winHigh * 100,
                      Clock(l.medianSeconds).c_str(), l.medianDamage, l.timeouts, l.errors, l.medianPeakEnemies,
                      l.medianLevelUps, l.medianBossSeconds, l.medianKillsPerMinute);
        s << line;
        game += l.gameSeconds;
        wall += l.wallSeconds;
    }
    // Found out first so that the heading is not printed above an empty list when no level has a
    // win.
    bool anyWins = false;
    for (const LevelSummary& l : summary) anyWins = anyWins || l.wins > 0;
    if (anyWins) {
        s << "in winning runs (how many held each gun at the end / chose each card):\n";
        for (const LevelSummary& l : summary) {
            if (l.wins == 0) continue;
            s << LevelName(l.level) << ": guns " << CountList(l.gunsInWins) << "; cards " << CountList(l.cardsInWins)
              << "\n";
        }
    }
    // Skips the speed line when no run time was measured, which also avoids dividing by zero. With
    // 3600 s of game time in 12 s of run time it reports 300x.
    if (wall > 0)
        s << "simulated " << Clock(game) << " of game time in " << Fmt("%.1f", wall) << " s of run time: "
          << Fmt("%.0f", game / wall) << "x real time per process\n";
    return s.str();
}

void WriteJson(const std::string& path, const std::vector<SimRunResult>& runs, const std::vector<LevelSummary>& summary) {
    nlohmann::json j;
    // Set to an array explicitly, so a batch without runs is written as [] and not as null.
    j["runs"] = nlohmann::json::array();
    for (const SimRunResult& r : runs) j["runs"].push_back(r.ToJson());
    j["summary"] = SummaryJson(summary);
    WriteFile(path, j.dump(1) + "\n");
}

// One row per run. The values must be streamed in the same order as the names in the header, as
// nothing else ties the two together.
void WriteCsv(const std::string& path, const std::vector<SimRunResult>& runs) {
    std::ostringstream s;
    s << "level,seed,outcome,game_seconds,wall_seconds,waves_reached,kills,coins,gems,damage_taken,level_ups,cards,"
         "guns,peak_enemies,step_ms_p50,step_ms_p99,step_ms_max,coins_earned,coins_spent,guns_bought,boss_seconds,"
         "kills_per_minute\n";
    for (const SimRunResult& r : runs) {
        // The fractional figures are taken from the run's JSON form, so both files show the same
        // digits. The object is const, and operator[] on a const object requires the key to exist:
        // a key renamed in ToJson has to be renamed here too.
        const nlohmann::json j = r.ToJson();
        // Each kind becomes "kind:count", and Join then packs them into a single column, such as
        // "a:3;b:5".
        std::vector<std::string> kills;
        for (const auto& [kind, n] : r.kills) kills.push_back(kind + ":" + std::to_string(n));
        s << LevelName(r.level) << ',' << r.seed << ',' << r.outcome << ',' << j["game_seconds"].dump() << ','
          << j["wall_seconds"].dump() << ',' << r.wavesReached << ',' << CsvField(Join(kills)) << ',' << r.coins << ','
          << r.gems << ',' << j["damage_taken"].dump() << ',' << r.levelUps << ',' << CsvField(Join(r.cards)) << ','
          << CsvField(Join(r.guns)) << ',' << r.peakEnemies << ',' << j["step_ms_p50"].dump() << ','
          << j["step_ms_p99"].dump() << ',' << j["step_ms_max"].dump() << ',' << r.coinsEarned << ',' << r.coinsSpent
          << ',' << CsvField(Join(r.gunsBought)) << ',' << j["boss_seconds"].dump() << ','
          << j["kills_per_minute"].dump() << '\n';
    }
    WriteFile(path, s.str());
}

// [SECTION] Charts

std::string WinRateSvg(const std::vector<LevelSummary>& summary) {
    Frame f;
    std::ostringstream s;
    s << SvgOpen(f, "Win rate per level (bars), 95 % interval (lines)") << YAxis(f, 100, 5, " %");
    // At least one slot, so that an empty summary does not divide by zero and still gives a chart
    // with its axes.
    const size_t n = std::max<size_t>(1, summary.size());
    const double slot = (f.x1() - f.x0()) / static_cast<double>(n);
    // Maps a rate from 0 to 1 onto the plot. SVG's y grows downwards, so rate 0 lies at y0, the
    // bottom, and rate 1 at y1, the top. The axis is labelled up to 100 to show the same range as
    // per cent.
    auto y = [&](double rate) { return f.y0() - (f.y0() - f.y1()) * rate; };
    for (size_t i = 0; i < summary.size(); ++i) {
        const LevelSummary& l = summary[i];
        const double x = f.x0() + slot * static_cast<double>(i);
        // The bar takes 70 % of its slot but never less than 2 units, so it stays visible with
        // many levels.
        const double bw = std::max(2.0, slot * 0.7);
        const double cx = x + slot / 2;
        // The tooltip's number of runs leaves out those that ended in an error.
        s << "<rect x=\"" << cx - bw / 2 << "\" y=\"" << y(l.winRate) << "\" width=\"" << bw << "\" height=\""
          << f.y0() - y(l.winRate) << "\" fill=\"#4c8bd6\"><title>level " << LevelName(l.level) << ": "
          << Fmt("%.1f", l.winRate * 100) << " % of " << l.runs - l.errors << " runs</title></rect>\n";
        s << "<line x1=\"" << cx << "\" x2=\"" << cx << "\" y1=\"" << y(l.winLow) << "\" y2=\"" << y(l.winHigh)
          << "\" stroke=\"#1d3557\" stroke-width=\"1.5\"/>\n";
        // The short caps at both ends of the interval, together half as wide as the bar.
        for (double r : {l.winLow, l.winHigh})
            s << "<line x1=\"" << cx - bw / 4 << "\" x2=\"" << cx + bw / 4 << "\" y1=\"" << y(r) << "\" y2=\"" << y(r)
              << "\" stroke=\"#1d3557\" stroke-width=\"1.5\"/>\n";
        // Above 40 levels only every second one is labelled, to keep the texts from overlapping.
        if (n <= 40 || i % 2 == 0)
            s << "<text x=\"" << cx << "\" y=\"" << f.y0() + 14 << "\" text-anchor=\"middle\" font-size=\"10\">"
              << LevelName(l.level) << "</text>\n";
    }
    s << XLabel(f, "level") << "</svg>\n";
    return s.str();
}

// A histogram of run lengths in 24 equal bins from 0 to the axis top, with runs that ended in an
// error left out of both the scale and the counts.
std::string RunLengthSvg(const std::vector<SimRunResult>& runs) {
    Frame f;
    std::vector<double> minutes;
    for (const SimRunResult& r : runs)
        if (r.outcome != "error") minutes.push_back(r.gameSeconds / 60.0);
    // max_element on an empty vector returns end, which must not be dereferenced, so a batch
    // without usable runs falls back to 1 minute.
    const double top = NiceMax(minutes.empty() ? 1.0 : *std::max_element(minutes.begin(), minutes.end()));
    const int bins = 24;
    std::vector<int> wins(bins, 0), others(bins, 0);
    for (const SimRunResult& r : runs) {
        if (r.outcome == "error") continue;
        // The cast rounds down to a bin. With a top of 10 minutes, a 5 minute run gives 5 / 10 *
        // 24 = bin 12. A run of exactly 10 minutes would give 24, one past the last bin, so min
        // moves it to 23.
        int b = std::min(bins - 1, static_cast<int>(r.gameSeconds / 60.0 / top * bins));
        (r.outcome == "win" ? wins : others)[static_cast<size_t>(b)]++;
    }
    // Starts at 1 so the count axis has a height even when every bin is empty.
    int most = 1;
    for (int b = 0; b < bins; ++b) most = std::max(most, wins[static_cast<size_t>(b)] + others[static_cast<size_t>(b)]);
    const double ymax = NiceMax(most);
    std::ostringstream s;
    s << SvgOpen(f, "Run length (won: blue, lost or out of time: red)") << YAxis(f, ymax, 4, "");
    const double bw = (f.x1() - f.x0()) / bins;
    auto h = [&](int v) { return (f.y0() - f.y1()) * v / ymax; };
    for (int b = 0; b < bins; ++b) {
        const double x = f.x0() + bw * b;
        const int w = wins[static_cast<size_t>(b)], o = others[static_cast<size_t>(b)];
        // The two bars are stacked: wins stand on the baseline and the others begin where the wins
        // end. With 3 wins, 2 others and an axis top of 10, blue fills the lowest 30 % of the
        // height and red the next 20 %.
        s << "<rect x=\"" << x + 1 << "\" y=\"" << f.y0() - h(w) << "\" width=\"" << bw - 2 << "\" height=\"" << h(w)
          << "\" fill=\"#4c8bd6\"/>\n<rect x=\"" << x + 1 << "\" y=\"" << f.y0() - h(w) - h(o) << "\" width=\""
          << bw - 2 << "\" height=\"" << h(o) << "\" fill=\"#e07a5f\"/>\n";
    }
    for (int i = 0; i <= 4; ++i)
        s << "<text x=\"" << f.x0() + (f.x1() - f.x0()) * i / 4 << "\" y=\"" << f.y0() + 14
          << "\" text-anchor=\"middle\">" << Fmt("%.1f", top * i / 4) << "</text>\n";
    s << XLabel(f, "minutes of the run's clock") << "</svg>\n";
    return s.str();
}

// Draws the samples in run.hp as one line, taking them as one per second of the run's clock: the
// number of samples serves as the length of the time axis.
std::string HitPointsSvg(const SimRunResult& run) {
    Frame f;
    float most = 1.0f;
    for (float v : run.hp) most = std::max(most, v);
    const double ymax = NiceMax(most);
    // At least 1, so a run without samples gives an empty line and not a division by zero.
    const double seconds = std::max<double>(1.0, static_cast<double>(run.hp.size()));
    std::ostringstream s;
    s << SvgOpen(f, "Hit points of the median run (" +
                        (run.endless ? std::string("endless") : "level " + std::to_string(run.level)) + ", seed " +
                        std::to_string(run.seed) + ", " + run.outcome + ")")
      << YAxis(f, ymax, 4, "");
    s << "<polyline fill=\"none\" stroke=\"#d62828\" stroke-width=\"1.5\" points=\"";
    for (size_t i = 0; i < run.hp.size(); ++i)
        s << f.x0() + (f.x1() - f.x0()) * static_cast<double>(i) / seconds << ','
          << f.y0() - (f.y0() - f.y1()) * run.hp[i] / ymax << ' ';
    s << "\"/>\n";
    for (int i = 0; i <= 4; ++i)
        s << "<text x=\"" << f.x0() + (f.x1() - f.x0()) * i / 4 << "\" y=\"" << f.y0() + 14
          << "\" text-anchor=\"middle\">" << Clock(seconds * i / 4) << "</text>\n";
    s << XLabel(f, "the run's clock") << "</svg>\n";
    return s.str();
}

// Each run adds only to the waves it has an entry for, so late waves are averaged over fewer runs.
// Runs with kills {10, 24} and {30} give a mean of 20 for wave 1 and 24 for wave 2, not 12.
std::string KillsPerWaveSvg(const std::vector<SimRunResult>& runs) {
    Frame f;
    std::vector<double> sum;
    std::vector<int> count;
    for (const SimRunResult& r : runs) {
        if (r.outcome == "error") continue;
        for (size_t w = 0; w < r.killsPerWave.size(); ++w) {
            // Both vectors grow together to the longest run seen so far; they must keep the same
            // size, as they share the index.
            if (sum.size() <= w) {
                sum.resize(w + 1, 0.0);
                count.resize(w + 1, 0);
            }
            sum[w] += r.killsPerWave[w];
            ++count[w];
        }
    }
    std::vector<double> mean(sum.size());
    for (size_t w = 0; w < sum.size(); ++w) mean[w] = count[w] ? sum[w] / count[w] : 0.0;
    const double ymax = NiceMax(mean.empty() ? 1.0 : *std::max_element(mean.begin(), mean.end()));
    std::ostringstream s;
    s << SvgOpen(f, "Kills per wave (mean over the runs that reached it)") << YAxis(f, ymax, 4, "");
    const size_t n = std::max<size_t>(1, mean.size());
    const double slot = (f.x1() - f.x0()) / static_cast<double>(n);
    for (size_t w = 0; w < mean.size(); ++w) {
        const double hgt = (f.y0() - f.y1()) * mean[w] / ymax;
        const double cx = f.x0() + slot * (static_cast<double>(w) + 0.5);
        s << "<rect x=\"" << cx - slot * 0.35 << "\" y=\"" << f.y0() - hgt << "\" width=\"" << slot * 0.7
          << "\" height=\"" << hgt << "\" fill=\"#6a994e\"><title>wave " << w + 1 << ": " << Fmt("%.1f", mean[w])
          << " kills, " << count[w] << " runs</title></rect>\n";
        // Above 40 waves only every fifth is labelled, starting with the first: 1, 6, 11 and so
        // on.
        if (n <= 40 || w % 5 == 0)
            s << "<text x=\"" << cx << "\" y=\"" << f.y0() + 14 << "\" text-anchor=\"middle\" font-size=\"10\">" << w + 1
              << "</text>\n";
    }
    s << XLabel(f, "wave") << "</svg>\n";
    return s.str();
}

// [SECTION] The HTML report

void WriteReport(const std::string& dir, const std::vector<SimRunResult>& runs, const std::vector<LevelSummary>& summary) {
    std::ostringstream h;
    h << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Tarnwick balance report</title>\n"
         "<style>body{font-family:sans-serif;margin:24px;color:#222;max-width:900px}"
         "table{border-collapse:collapse;font-size:13px}td,th{border:1px solid #ccc;padding:3px 8px;text-align:right}"
         "th{background:#f0f0f0}svg{display:block;margin:16px 0}</style></head><body>\n"
         "<h1>Balance report</h1>\n<p>"
      << runs.size() << " simulated runs.</p>\n";
    h << WinRateSvg(summary);
    h << "<table><tr><th>level</th><th>runs</th><th>wins</th><th>win rate</th><th>95 % interval</th>"
         "<th>median length</th><th>median damage taken</th><th>median waves</th><th>median kills</th>"
         "<th>timeouts</th><th>errors</th><th>median peak of live enemies</th><th>median level-ups</th>"
         "<th>median boss fight</th><th>median kills a minute</th><th>median coins earned</th></tr>\n";
    // The boss column shows "-" for a level without a boss kill, where a median would mean
    // nothing.
    for (const LevelSummary& l : summary)
        h << "<tr><td>" << LevelName(l.level) << "</td><td>" << l.runs << "</td><td>" << l.wins << "</td><td>"
          << Fmt("%.1f %%", l.winRate * 100) << "</td><td>" << Fmt("%.1f", l.winLow * 100) << " – "
          << Fmt("%.1f %%", l.winHigh * 100) << "</td><td>" << Clock(l.medianSeconds) << "</td><td>"
          << Fmt("%.0f", l.medianDamage) << "</td><td>" << Fmt("%.1f", l.medianWaves) << "</td><td>"
          << Fmt("%.0f", l.medianKills) << "</td><td>" << l.timeouts << "</td><td>" << l.errors << "</td><td>"
          << Fmt("%.0f", l.medianPeakEnemies) << "</td><td>" << Fmt("%.1f", l.medianLevelUps) << "</td><td>"
          << (l.bossKills > 0 ? Fmt("%.0f s", l.medianBossSeconds) : std::string("-")) << "</td><td>"
          << Fmt("%.0f", l.medianKillsPerMinute) << "</td><td>" << Fmt("%.0f", l.medianCoinsEarned) << "</td></tr>\n";
    h << "</table>\n";
    h << "<h2>Guns and cards in winning runs</h2>\n<table><tr><th>level</th><th>wins</th>"
         "<th>guns held at the end (runs)</th><th>cards chosen (runs)</th></tr>\n";
    // The names in the count lists go through Escape, so a character such as & or < in one cannot
    // break the markup.
    for (const LevelSummary& l : summary)
        h << "<tr><td>" << LevelName(l.level) << "</td><td>" << l.wins << "</td><td style=\"text-align:left\">"
          << Escape(CountList(l.gunsInWins)) << "</td><td style=\"text-align:left\">" << Escape(CountList(l.cardsInWins))
          << "</td></tr>\n";
    h << "</table>\n";
    h << RunLengthSvg(runs);
    // The median run of the first and the last level of the batch.
    std::vector<int> shown;
    if (!summary.empty()) shown.push_back(summary.front().level);
    // The size check keeps a batch of a single level from showing the same run twice.
    if (summary.size() > 1) shown.push_back(summary.back().level);
    for (int level : shown) {
        size_t m = MedianRun(runs, level);
        // An index outside the runs means there is no median run for the level, and its chart is
        // left out.
        if (m < runs.size()) h << HitPointsSvg(runs[m]);
    }
    h << KillsPerWaveSvg(runs);
    h << "</body></html>\n";
    const std::filesystem::path d(dir);
    WriteFile((d / "report.html").string(), h.str());
    // The win rate chart is saved a second time on its own, for use outside the page.
    WriteFile((d / "win_rate.svg").string(), WinRateSvg(summary));
}

}  // namespace sim
