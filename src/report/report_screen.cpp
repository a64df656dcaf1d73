/*
 * Draws a run's figures as panels of bars, lines, marks and columns inside a scroll view, built
 * from UI nodes. BuildReportScreen makes the hidden frame and the recorder once; Open then throws
 * away the old charts and lays out new ones from the recorder's report. The chart functions share
 * a Column, whose y moves down with each panel, so the order of the calls is the order on the
 * screen. Update calls Open again when the content's width changes, because the width decides
 * between one column and two.
 */
#include "report/report_screen.h"

// [SECTION] Chart pieces
// [SECTION] The screen

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/quaternion.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "ui/widgets.h"

namespace report {

namespace {

using eng::Color;
using eng::Object;
using eng::TextAnchor;
using eng::Vector2;
using widgets::AddImage;
using widgets::Label;
using widgets::Node;

constexpr float kWidth = 1000.0f;  // a row's width in the 1080-wide reference
constexpr float kGap = 36.0f;      // between two charts
constexpr Color kChart{0.08f, 0.09f, 0.14f, 1.0f};
constexpr Color kTrack{0.16f, 0.18f, 0.26f, 1.0f};
constexpr Color kGun{0.30f, 0.55f, 0.84f, 1.0f};
constexpr Color kEffect{0.56f, 0.42f, 0.75f, 1.0f};
constexpr Color kHp{0.86f, 0.2f, 0.22f, 1.0f};
constexpr Color kShield{0.25f, 0.62f, 1.0f, 1.0f};
constexpr Color kKills{0.42f, 0.6f, 0.31f, 1.0f};
constexpr Color kCoins{0.95f, 0.7f, 0.1f, 1.0f};
constexpr Color kHurt{0.88f, 0.48f, 0.37f, 1.0f};

// Negative values show as 0.
std::string Whole(double v) { return fmt::format("{:.0f}", std::max(0.0, v)); }

// Rounds to whole seconds before splitting them, so 59.6 reads 1:00; rounding the seconds part
// alone would give 0:60.
std::string Clock(double seconds) {
    const long s = std::lround(std::max(0.0, seconds));
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

// [SECTION] Chart pieces

// Lays the charts out top-down in the scroll view's content.
struct Column {
    eng::Engine& e;
    Object& content;
    float x = 0.0f;    // the column's centre from the content's
    float y = -20.0f;  // the next chart's top

    // A chart's panel `height` high with its title; its inner area starts 80 below the top.
    Object& Panel(const std::string& name, const std::string& title, float height) {
        Object& p = Node(e, name, content, {0.5f, 1}, {kWidth, height}, {x, y});
        AddImage(p, "report_panel", eng::ImageShape::RoundedPanel, kChart);
        Label(e, name + "Title", p, title, widgets::FitFontSize(title, 44, kWidth - 60), {0.5f, 1}, {kWidth - 60, 64},
              {0, -14}, TextAnchor::MiddleLeft, widgets::kGold);
        // Moves the cursor past this panel for the next one. With y at -20 and a height of 356,
        // the next top is -20 - 356 - 36 = -412.
        y -= height + kGap;
        return p;
    }
};

// One bar a row: its name on the left, the bar scaled to the largest, the value on the right.
void Bars(Column& c, const std::string& name, const std::string& title,
          const std::vector<std::pair<std::string, double>>& rows, Color colour, const std::string& highlight = {}) {
    // The bar gets what the name, the value and 60 units of margin leave: 1000 - 300 - 170 - 60 =
    // 470.
    constexpr float kRow = 72.0f, kLabel = 300.0f, kValue = 170.0f, kBar = kWidth - kLabel - kValue - 60.0f;
    // An empty list still reserves one row, which the "none" label fills.
    Object& p = c.Panel(name, title, 100.0f + kRow * static_cast<float>(std::max<size_t>(1, rows.size())));
    if (rows.empty()) {
        Label(c.e, name + "None", p, "none", 36, {0.5f, 1}, {kWidth - 60, kRow}, {0, -90}, TextAnchor::MiddleCenter,
              widgets::kMuted);
        return;
    }
    double most = 0.0;
    for (const auto& r : rows) most = std::max(most, r.second);
    for (size_t i = 0; i < rows.size(); ++i) {
        const float top = -90.0f - kRow * static_cast<float>(i);
        const std::string row = name + "Row" + std::to_string(i);
        // A row is gold when its name equals `highlight`; the enemy chart passes the top damage
        // kind here.
        const Color text = rows[i].first == highlight ? widgets::kGold : Color::white();
        Label(c.e, row + "Name", p, rows[i].first, widgets::FitFontSize(rows[i].first, 36, kLabel - 10), {0, 1},
              {kLabel - 10, kRow}, {30, top}, TextAnchor::MiddleLeft, text);
        Object& track = Node(c.e, row + "Track", p, {0, 1}, {kBar, 34}, {30 + kLabel, top - 19});
        AddImage(track, "report_bar_track", eng::ImageShape::Bar, kTrack);
        // With no positive value `most` stays 0, and the test avoids dividing by it. Negative
        // values count as an empty bar.
        const float share = most > 0.0 ? static_cast<float>(std::max(0.0, rows[i].second) / most) : 0.0f;
        // A fill is at least 34 wide, as wide as it is high. With a largest value of 200, a 10 has
        // a share of 0.05 and would be 23.5 wide, so it is drawn at 34. Zero gets no fill at all,
        // which keeps it distinct from a small value.
        if (share > 0.0f)
            AddImage(Node(c.e, "Fill", track, {0, 0.5f}, {std::max(34.0f, kBar * share), 34}, {0, 0}), "report_bar",
                     eng::ImageShape::Bar, colour);
        const std::string value = Whole(rows[i].second);
        Label(c.e, row + "Value", p, value, widgets::FitFontSize(value, 36, kValue - 10), {1, 1}, {kValue - 10, kRow},
              {-30, top}, TextAnchor::MiddleRight, text);
    }
}

// A straight piece of a line from a to b (the plot's units, origin bottom left).
void Segment(eng::Engine& e, Object& plot, Vector2 a, Vector2 b, Color colour) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Points that nearly coincide would give no visible piece.
    if (length < 0.5f) return;
    // The 4 extra units reach 2 past either end, so that neighbouring pieces overlap where the
    // line bends.
    Object& s = Node(e, "Segment", plot, {0, 0}, {length + 4.0f, 6.0f}, {(a.x + b.x) / 2, (a.y + b.y) / 2}, {0.5f, 0.5f});
    // atan2 returns radians and copes with dx = 0; the factor is 180 / pi, for an angle in
    // degrees.
    s.transform().SetLocalRotation(eng::Quaternion::Euler(0, 0, std::atan2(dy, dx) * 57.29578f));
    AddImage(s, "report_line", eng::ImageShape::Rect, colour);
}

// The vitals as two lines over the play clock, the level-ups as gold marks on it.
void VitalsChart(Column& c, const RunReport& r) {
    constexpr float kPlotW = kWidth - 140.0f, kPlotH = 360.0f;
    Object& p = c.Panel("ReportVitals", "HIT POINTS AND SHIELD", 600.0f);
    Object& plot = Node(c.e, "ReportVitalsPlot", p, {0, 1}, {kPlotW, kPlotH}, {100, -110});
    AddImage(plot, "report_plot", eng::ImageShape::Rect, kTrack);
    // Starting at 1 keeps the divisor in `at` above zero for a run without samples or maxima. The
    // loop then raises it for samples above the recorded maxima, which would otherwise be cut off
    // at the plot's edge.
    double top = std::max({1.0, r.maxHp, r.maxShield});
    for (const VitalsSample& v : r.vitals) top = std::max({top, v.hp, v.shield});
    // A run shorter than a second is drawn on a scale of one second, which also avoids dividing by
    // zero.
    const double span = std::max(1.0, r.seconds);
    // Maps a time and a value to plot units from the bottom left. With a span of 200 and a top of
    // 100, t = 50 and v = 80 give x = 860 * 0.25 = 215 and y = 360 * 0.8 = 288. Clamping keeps
    // out-of-range input inside the plot.
    auto at = [&](double t, double v) {
        return Vector2{static_cast<float>(kPlotW * std::clamp(t / span, 0.0, 1.0)),
                       static_cast<float>(kPlotH * std::clamp(v / top, 0.0, 1.0))};
    };
    for (const LevelUpMark& l : r.levelUps) {
        const Vector2 x = at(l.t, 0);
        AddImage(Node(c.e, "LevelUpMark", plot, {0, 0}, {4, kPlotH}, {x.x, 0}, {0.5f, 0}), "report_mark",
                 eng::ImageShape::Rect, {1.0f, 0.84f, 0.25f, 0.6f});
    }
    // At most one segment every few units of width: a long run's samples would
    // otherwise make thousands of pieces thinner than a pixel.
    const size_t stride = std::max<size_t>(1, r.vitals.size() / 120);
    for (int which = 0; which < 2; ++which) {
        Vector2 last{};
        // Reset for each of the two lines; otherwise the shield's line would start with a piece
        // drawn from the end of the hit points' line.
        bool first = true;
        for (size_t i = 0; i < r.vitals.size(); i += stride) {
            const VitalsSample& v = r.vitals[std::min(i, r.vitals.size() - 1)];
            const Vector2 now = at(v.t, which == 0 ? v.hp : v.shield);
            if (!first) Segment(c.e, plot, last, now, which == 0 ? kHp : kShield);
            last = now;
            first = false;
        }
    }
    Label(c.e, "ReportVitalsTop", p, Whole(top), 30, {0, 1}, {90, 40}, {4, -92}, TextAnchor::MiddleRight, widgets::kMuted);
    Label(c.e, "ReportVitalsZero", p, "0", 30, {0, 1}, {90, 40}, {4, -450}, TextAnchor::MiddleRight, widgets::kMuted);
    Label(c.e, "ReportVitalsStart", p, "0:00", 30, {0, 1}, {160, 40}, {100, -478}, TextAnchor::MiddleLeft, widgets::kMuted);
    Label(c.e, "ReportVitalsEnd", p, Clock(r.seconds), 30, {1, 1}, {160, 40}, {-40, -478}, TextAnchor::MiddleRight,
          widgets::kMuted);
    Label(c.e, "ReportVitalsHpKey", p, "HP", 34, {0, 1}, {200, 50}, {100, -530}, TextAnchor::MiddleLeft, kHp);
    Label(c.e, "ReportVitalsShieldKey", p, "SHIELD", 34, {0, 1}, {220, 50}, {320, -530}, TextAnchor::MiddleLeft, kShield);
    Label(c.e, "ReportVitalsLevelUpKey", p, "LEVEL-UP", 34, {0, 1}, {260, 50}, {580, -530}, TextAnchor::MiddleLeft,
          widgets::kGold);
}

// The level-ups on a timeline of the run, with their count and times.
void LevelUpTimeline(Column& c, const RunReport& r) {
    Object& p = c.Panel("ReportLevelUps", fmt::format("LEVEL-UPS: {}", r.levelUps.size()), 260.0f);
    constexpr float kTrackW = kWidth - 140.0f;
    Object& track = Node(c.e, "ReportLevelUpTrack", p, {0, 1}, {kTrackW, 16}, {70, -130});
    AddImage(track, "report_timeline", eng::ImageShape::Bar, kTrack);
    // The same scale as in VitalsChart, so a level-up sits at the same share of the width in both
    // charts.
    const double span = std::max(1.0, r.seconds);
    for (const LevelUpMark& l : r.levelUps)
        AddImage(Node(c.e, "LevelUpMark", track, {0, 0.5f},  {30, 30},
                      {static_cast<float>(kTrackW * std::clamp(l.t / span, 0.0, 1.0)), 0}, {0.5f, 0.5f}),
                 "report_mark", eng::ImageShape::Diamond, widgets::kGold);
    // front() and back() are undefined on an empty vector, hence the tests. A single level-up
    // appears under both labels with the same time.
    const std::string first = r.levelUps.empty() ? "none" : "first at " + Clock(r.levelUps.front().t);
    const std::string last = r.levelUps.empty() ? "" : "last at " + Clock(r.levelUps.back().t);
    Label(c.e, "ReportLevelUpFirst", p, first, 32, {0, 1}, {420, 50}, {70, -170}, TextAnchor::MiddleLeft, widgets::kMuted);
    Label(c.e, "ReportLevelUpLast", p, last, 32, {1, 1}, {420, 50}, {-70, -170}, TextAnchor::MiddleRight, widgets::kMuted);
}

// Kills per wave as columns, the wave's number under each (every few when many).
void KillColumns(Column& c, const RunReport& r) {
    constexpr float kPlotW = kWidth - 140.0f, kPlotH = 300.0f;
    Object& p = c.Panel("ReportKills", fmt::format("KILLS PER WAVE (TOTAL {})", r.kills), 500.0f);
    Object& plot = Node(c.e, "ReportKillsPlot", p, {0, 1}, {kPlotW, kPlotH}, {100, -110});
    // Without waves n is 1, so that `slot` does not divide by zero; the loop below then draws
    // nothing.
    const size_t n = std::max<size_t>(1, r.killsPerWave.size());
    // Starts at 1 because the column height divides by it, even when no wave has a kill.
    int most = 1;
    for (int k : r.killsPerWave) most = std::max(most, k);
    const float slot = kPlotW / static_cast<float>(n);
    // A label needs about 60 units: show every `every`-th.
    const size_t every = std::max<size_t>(1, static_cast<size_t>(std::ceil(60.0f / slot)));
    for (size_t w = 0; w < r.killsPerWave.size(); ++w) {
        const float x = slot * (static_cast<float>(w) + 0.5f);
        // The wave with the largest count fills the plot: 15 kills against a largest of 20 give
        // 300 * 15 / 20 = 225.
        const float h = kPlotH * static_cast<float>(r.killsPerWave[w]) / static_cast<float>(most);
        if (h > 0.0f)
            AddImage(Node(c.e, "KillColumn", plot, {0, 0}, {slot * 0.7f, h}, {x, 0}, {0.5f, 0}), "report_column",
                     eng::ImageShape::Rect, kKills);
        if (w % every == 0)
            Label(c.e, "ReportKillsWave" + std::to_string(w + 1), plot, std::to_string(w + 1), 28, {0, 0},
                  {std::min(60.0f, slot * static_cast<float>(every)), 40}, {x, -26}, TextAnchor::MiddleCenter,
                  widgets::kMuted);
    }
    Label(c.e, "ReportKillsTop", p, std::to_string(most), 30, {0, 1}, {90, 40}, {4, -92}, TextAnchor::MiddleRight,
          widgets::kMuted);
}

// Largest first; equal sums keep the map's name order because the sort is stable.
std::vector<std::pair<std::string, double>> Sorted(const std::map<std::string, double>& m) {
    std::vector<std::pair<std::string, double>> v(m.begin(), m.end());
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return v;
}

void Summary(Column& c, const RunReport& r) {
    const std::string top = r.TopDamageKind();
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"Damage dealt", Whole(r.damageDealt)},
        {"Kills", std::to_string(r.kills)},
        {"Play time", Clock(r.seconds)},
        {"Hurt most by", top.empty() ? std::string("nothing") : top},
    };
    // An outcome other than "win" or "lose", such as the empty one of a run still going on, gets
    // the third title. The height follows the number of lines: 100 + 64 * 4 = 356.
    Object& p = c.Panel("ReportSummary", r.outcome == "win" ? "VICTORY" : r.outcome == "lose" ? "DEFEAT" : "THE RUN SO FAR",
                        100.0f + 64.0f * static_cast<float>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        const float y = -90.0f - 64.0f * static_cast<float>(i);
        Label(c.e, "ReportSummaryName" + std::to_string(i), p, lines[i].first, 38, {0, 1}, {440, 60}, {30, y},
              TextAnchor::MiddleLeft, widgets::kMuted);
        Label(c.e, "ReportSummaryValue" + std::to_string(i), p, lines[i].second,
              widgets::FitFontSize(lines[i].second, 38, 480), {1, 1}, {480, 60}, {-30, y}, TextAnchor::MiddleRight);
    }
}

}  // namespace

// [SECTION] The screen

const RunReport& ReportScreen::report() const {
    // The function returns a reference, so the empty report for a missing recorder has to outlive
    // the call.
    static const RunReport kNone;
    return recorder ? recorder->report() : kNone;
}

// Rebuilds the charts from the current figures and then shows the screen; it does nothing if the
// screen, the list or its content is gone. Calling it while the screen is open is fine, as Update
// does so after a resize.
void ReportScreen::Open() {
    Object* root = screen.get();
    eng::ScrollRect* scroll = list.get();
    if (!root || !scroll || !scroll->content()) return;
    Object& content = scroll->content()->gameObject();
    // The last opening's charts go: the run may have gone on since (a revive).
    for (eng::Transform* child : std::vector<eng::Transform*>(content.transform().children())) {
        // Hidden first, so that the old charts do not show among the new ones, whenever the engine
        // carries out the destruction.
        child->gameObject().SetActive(false);
        engine().Destroy(child->gameObject());
    }
    const RunReport& r = report();
    // A wide window (landscape) takes the charts side by side: what was dealt on the
    // left, what the run went through on the right.
    laidOutWidth_ = scroll->content()->rect().width;
    // Two columns need 2 * 1000 + 3 * 36 = 2108 units. Their centres then lie 518 from the middle,
    // which leaves a gap of 36 between them.
    const bool twoColumns = laidOutWidth_ >= 2.0f * kWidth + 3.0f * kGap;
    const float offset = twoColumns ? kWidth / 2.0f + kGap / 2.0f : 0.0f;
    Column left{engine(), content, -offset};
    Column right{engine(), content, offset};
    // On a narrow window `second` is another name for `left`, so its charts go on below the ones
    // already there and `right` stays unused.
    Column& second = twoColumns ? right : left;
    Summary(left, r);
    Bars(left, "ReportByGun", "DAMAGE BY GUN", Sorted(r.damageByGun), kGun);
    Bars(left, "ReportByEffect", "DAMAGE BY EFFECT", r.DamageByEffect(), kEffect);
    auto coins = [&](Column& c) {
        Bars(c, "ReportCoins", "COINS",
             {{"Earned", static_cast<double>(r.coinsEarned)}, {"Spent", static_cast<double>(r.coinsSpent)}}, kCoins);
    };
    // The coins chart closes the left column when there are two. In a single column it waits until
    // after the kills.
    if (twoColumns) coins(left);
    VitalsChart(second, r);
    LevelUpTimeline(second, r);
    KillColumns(second, r);
    if (!twoColumns) coins(second);
    Bars(second, "ReportHurtBy", "DAMAGE TAKEN BY ENEMY", Sorted(r.damageTakenBy), kHurt, r.TopDamageKind());
    // Both cursors run downwards from -20, so the smaller is the lower end and its negative is the
    // height needed. An unused right column still stands at -20 and does not affect the result.
    scroll->content()->SetHeight(-std::min(left.y, right.y));
    // Brings the list back to its top, also when the rebuild comes from a resize.
    scroll->content()->SetAnchoredPosition({0, 0});
    root->SetActive(true);
}

void ReportScreen::Update() {
    // A window resized while the report is open gets the layout of its new width.
    const Object* root = screen.get();
    const eng::ScrollRect* scroll = list.get();
    if (!root || !root->activeSelf() || !scroll || !scroll->content()) return;
    // The tolerance of one unit ignores tiny differences in the width. Open stores the new width,
    // so one change leads to one rebuild. A hidden screen is skipped above, since opening it
    // measures the width anyway.
    if (std::fabs(scroll->content()->rect().width - laidOutWidth_) > 1.0f) Open();
}

void ReportScreen::Close() {
    if (Object* root = screen.get()) root->SetActive(false);
}

ReportScreen& BuildReportScreen(eng::Engine& e, Object& canvas) {
    Object& root = widgets::Fill(e, "ReportScreen", canvas);
    // Opaque: the screen it was opened from stays under it, hidden and untouched.
    AddImage(widgets::Fill(e, "ReportBackdrop", root), "report_backdrop", eng::ImageShape::Rect, widgets::kBackdrop,
             /*raycast=*/true);
    Label(e, "ReportTitle", root, "RUN REPORT", 84, {0.5f, 1}, {700, 130}, {0, -50});
    eng::ScrollRect& scroll = widgets::ScrollList(e, "ReportList", root, 200, 30, "ReportRows");
    // The component lives on the canvas's own object, which stays active: the screen
    // is hidden until opened, and the recorder listens from now on.
    auto& screen = canvas.AddComponent<ReportScreen>();
    // Created with the screen and not in Open, because the recorder takes its start time and
    // begins to listen in its constructor.
    screen.recorder = std::make_unique<RunReportRecorder>(e);
    screen.screen = &root;
    screen.list = &scroll;
    // The button's handler holds a weak reference, so a click after the component has gone does
    // nothing.
    const eng::WeakRef<ReportScreen> self(&screen);
    widgets::MakeButton(e, "ReportCloseButton", root, "X", {1, 1}, {130, 130}, {-30, -50}, widgets::kQuiet, 64)
        .onClick.AddListener(&screen, [self] {
            if (self) self->Close();
        });
    // The root starts inactive, and Update returns early until Open activates it.
    root.SetActive(false);
    return screen;
}

}  // namespace report
