/*
 * Turns a finished or running RunReport into one HTML string by writing to a single stream from
 * top to bottom. The facts table comes first, then the charts, whose markup the svg functions
 * return, and last the table of level-ups. The report is read and left unchanged. The heading and
 * the facts pass through Escape before they enter the markup.
 */
#include "report/report_html.h"

#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

#include "report/svg_chart.h"

namespace report {

namespace {

using svg::Escape;
using svg::Fmt;

std::string OutcomeText(const RunReport& r) {
    if (r.outcome == "win") return "won";
    if (r.outcome == "lose") return "lost";
    return "not over";
}

// The map hands over its entries in key order and the sort is stable, so equal values stay in name
// order and the same report gives the same page.
std::vector<std::pair<std::string, double>> Rows(const std::map<std::string, double>& m) {
    std::vector<std::pair<std::string, double>> v(m.begin(), m.end());
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return v;
}

}  // namespace

std::string RunReportHtml(const RunReport& r, const std::string& heading) {
    std::ostringstream h;
    h << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Tarnwick run report</title>\n"
         "<style>body{font-family:sans-serif;margin:24px;color:#222;max-width:900px}"
         "table{border-collapse:collapse;font-size:13px}td,th{border:1px solid #ccc;padding:3px 8px;text-align:right}"
         "th{background:#f0f0f0;text-align:left}svg{display:block;margin:16px 0}</style></head><body>\n"
         "<h1>Run report</h1>\n<p>"
      << Escape(heading) << "</p>\n";
    // Empty when nothing did damage. The last fact tests for that before calling at(), which
    // throws std::out_of_range for a missing key.
    const std::string top = r.TopDamageKind();
    const std::vector<std::pair<std::string, std::string>> facts = {
        {"outcome", OutcomeText(r)},
        {"length (play clock)", svg::Clock(r.seconds)},
        {"damage dealt", Fmt("%.0f", r.damageDealt) + " in " + std::to_string(r.hits) + " hits"},
        {"kills", std::to_string(r.kills)},
        {"coins earned", std::to_string(r.coinsEarned)},
        {"coins spent", std::to_string(r.coinsSpent)},
        {"level-ups", std::to_string(r.levelUps.size())},
        {"damage taken", Fmt("%.0f", r.damageTaken)},
        {"hurt most by", top.empty() ? std::string("nothing") : top + " (" + Fmt("%.0f", r.damageTakenBy.at(top)) + ")"},
    };
    h << "<table>\n";
    for (const auto& [k, v] : facts) h << "<tr><th>" << Escape(k) << "</th><td>" << Escape(v) << "</td></tr>\n";
    h << "</table>\n";

    h << svg::HorizontalBars("Damage dealt by gun", Rows(r.damageByGun), "#4c8bd6");
    h << svg::HorizontalBars("Damage dealt by effect", r.DamageByEffect(), "#8e6bbf");

    // Both series take their times from the same samples, so they have the same number of points.
    svg::Series hp{"hit points", "#d62828", {}}, shield{"shield", "#3a86ff", {}};
    for (const VitalsSample& v : r.vitals) {
        hp.points.emplace_back(v.t, v.hp);
        shield.points.emplace_back(v.t, v.shield);
    }
    std::vector<std::pair<double, std::string>> marks;
    for (const LevelUpMark& l : r.levelUps) marks.emplace_back(l.t, "level " + std::to_string(l.level));
    h << svg::Lines("Hit points and shield (dashed: level-ups)", {hp, shield}, marks, r.seconds);

    std::vector<std::pair<std::string, double>> waves;
    // Waves are stored from 0 and shown from 1: killsPerWave[0] becomes the column "1". A wave
    // without kills still gets its entry, which keeps the numbering free of gaps.
    for (size_t w = 0; w < r.killsPerWave.size(); ++w)
        waves.emplace_back(std::to_string(w + 1), r.killsPerWave[w]);
    h << svg::Columns("Kills per wave", waves, "#6a994e", "wave");
    h << svg::HorizontalBars("Coins",
                             {{"earned", static_cast<double>(r.coinsEarned)}, {"spent", static_cast<double>(r.coinsSpent)}},
                             "#e9a600");
    h << svg::HorizontalBars("Damage taken by enemy kind", Rows(r.damageTakenBy), "#e07a5f");

    h << "<h2>Level-ups</h2>\n<table><tr><th>level</th><th>at</th></tr>\n";
    for (const LevelUpMark& l : r.levelUps)
        h << "<tr><td>" << l.level << "</td><td>" << svg::Clock(l.t) << "</td></tr>\n";
    h << "</table>\n</body></html>\n";
    return h.str();
}

}  // namespace report
