/*
 * Lays out the strip of texts, timeline and buttons beneath a watched replay and turns pointer and
 * key input into pauses, jumps and speed changes. Input goes one way: the button callbacks, the
 * timeline click and ReadKeys write into a shared WatchRequests, and ApplyRequests later turns
 * that into calls on ReplayWatch. Display goes the other way, with Show reading the watch and
 * rewriting texts, colours and anchors. SetMarks has to follow once the marks are read; until then
 * clicks on the timeline are ignored and Situation has no wave or level to name.
 */
#include "watch/control_bar.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/input/input_system.h"
#include "platform/ui/canvas.h"
#include "ui/widgets.h"

namespace watch {

namespace {

constexpr float kReference = 900.0f;
constexpr float kBarHeight = 190.0f;
// At the reference width of 900 the three texts share one line: status from 24 to 354, legend from
// 386 to 646, time from 656 to 876. Widening one means taking the room from a neighbour.
constexpr float kStatusWidth = 330.0f, kLegendWidth = 260.0f, kTimeWidth = 220.0f;
constexpr eng::Color kTrack{0.22f, 0.24f, 0.32f, 1.0f};
constexpr eng::Color kPlayed{0.45f, 0.50f, 0.62f, 1.0f};

// The legend in the constructor spells out its own colours as markup, so a change here does not
// reach it.
eng::Color MarkColour(WatchMark::Kind k) {
    switch (k) {
        case WatchMark::Kind::Wave: return widgets::kGem;
        case WatchMark::Kind::LevelUp: return widgets::kGold;
        case WatchMark::Kind::Damage: return widgets::kWarning;
    }
    return eng::Color::white();
}

// Rounds down and holds negatives at zero: 125.7 gives "2:05" and -3 gives "0:00". Minutes run on
// past an hour, so 3600 gives "60:00".
std::string MinSec(double seconds) {
    const long long s = std::max(0LL, static_cast<long long>(std::floor(seconds)));
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

// Fits the values in kSpeeds: one below 1, the rest whole. The cast cuts off fractions, so a speed
// of 1.5 would read "1×".
std::string SpeedText(double speed) { return speed < 1.0 ? "0.5×" : fmt::format("{}×", static_cast<int>(speed)); }

// What the viewer asked for during one frame.
int SpeedIndex(double speed) {
    // Exact comparison of doubles works because the speeds set in this file are taken from the
    // same table.
    for (int i = 0; i < static_cast<int>(std::size(ReplayWatch::kSpeeds)); ++i)
        if (ReplayWatch::kSpeeds[i] == speed) return i;
    // Index 1 is normal speed, so stepping from a speed outside the table starts there.
    return 1;
}

}  // namespace

// The callbacks capture `this` and write through the stored reference, so the bar must stay at one
// address, and `requests` must stay alive, for as long as the buttons can fire. They set fields
// and leave the watch alone, so a click in the middle of the engine's frame can't rebuild a run.
ControlBar::ControlBar(eng::Engine& e, WatchRequests& requests) : engine_(e), requests_(requests) {
    eng::Object& root = e.CreateObject("ReplayWatch");
    canvas_ = &root.AddComponent<eng::Canvas>();
    canvas_->referenceResolution = {kReference, kReference};
    eng::Object& bar = e.CreateObject("WatchBar", &root);
    auto& barRect = eng::EnsureRect(bar);
    barRect.SetAnchors({0, 0}, {1, 0});
    barRect.SetPivot({0.5f, 0});
    barRect.SetSizeDelta({0, kBarHeight});
    barRect.SetAnchoredPosition({0, 0});
    widgets::AddImage(bar, "watch_bar", eng::ImageShape::Rect, widgets::kPanel, /*raycast=*/true);

    status_ = &widgets::Label(e, "WatchStatus", bar, "", 26.0f, {0, 1}, {kStatusWidth, 40}, {24, -12},
                              eng::TextAnchor::MiddleLeft, widgets::kMuted);
    // With the pivot in the text's own top left corner, the offset {24, -12} is the margin from
    // the bar's corner. The time and the legend do the same from the right.
    EnsureRect(status_->gameObject()).SetPivot({0, 1});
    time_ = &widgets::Label(e, "WatchTime", bar, "", 26.0f, {1, 1}, {kTimeWidth, 40}, {-24, -12}, eng::TextAnchor::MiddleRight);
    EnsureRect(time_->gameObject()).SetPivot({1, 1});
    // What the marks are, between the two.
    const std::string legend = "<color=#59D9FF>|</color> WAVE   <color=#FAD640>◆</color> LEVEL-UP   <color=#F24040>●</color> HIT";
    eng::Text& key = widgets::Label(e, "WatchLegend", bar, legend, 22.0f, {1, 1}, {kLegendWidth, 40},
                                    {-24 - kTimeWidth - 10, -12}, eng::TextAnchor::MiddleRight, widgets::kMuted);
    key.fontSize = widgets::FitFontSize(legend, 22.0f, kLegendWidth);
    EnsureRect(key.gameObject()).SetPivot({1, 1});

    // The timeline: the whole run, what is played, the marks and the playhead.
    eng::Object& timeline = e.CreateObject("Timeline", &bar);
    auto& t = eng::EnsureRect(timeline);
    t.SetAnchors({0, 1}, {1, 1});
    t.SetPivot({0.5f, 1});
    // A stretched rect takes its size relative to its anchors: -48 leaves 24 units free at either
    // side, 852 of 900.
    t.SetSizeDelta({-48, 34});
    t.SetAnchoredPosition({0, -60});
    widgets::AddImage(timeline, "timeline_track", eng::ImageShape::RoundedPanel, kTrack, /*raycast=*/true);
    track_ = &t;
    auto& click = timeline.AddComponent<eng::Button>();
    // The click brings no position along, so the handler asks the input system where the pointer
    // is.
    click.onClick.AddListener(&click, [this] { OnTimelineClick(); });
    eng::Object& played = e.CreateObject("Played", &timeline);
    played_ = &eng::EnsureRect(played);
    // Starts with no width, both anchors at the left edge; Show moves the right anchor to the
    // played fraction. The -14 makes the strip 20 units high inside the 34 of the track.
    played_->SetAnchors({0, 0}, {0, 1});
    played_->SetPivot({0, 0.5f});
    played_->SetSizeDelta({0, -14});
    played_->SetAnchoredPosition({0, 0});
    widgets::AddImage(played, "timeline_played", eng::ImageShape::Rect, kPlayed);
    marksRoot_ = &widgets::Fill(e, "Marks", timeline);
    eng::Object& head = widgets::Node(e, "Playhead", timeline, {0, 0.5f}, {6, 46}, {0, 0}, {0.5f, 0.5f});
    playhead_ = &eng::EnsureRect(head);
    widgets::AddImage(head, "timeline_playhead", eng::ImageShape::Rect, eng::Color::white());

    // The buttons, centred: the mark before, play/pause, the mark after, the speeds.
    const float w = 120 + 10 + 150 + 10 + 120 + 20 + 5 * 84 + 4 * 8;
    // The row is 882 wide, so x runs from -441 to 441. PREV is centred at -381, PAUSE at -236 and
    // NEXT at -91, and the speeds start at -11.
    float x = -w / 2;
    // Places a button at x and moves x past it, so the order of the calls is the order on screen.
    // Gaps are added by the caller, and a changed width or gap must also be changed in the sum for
    // w.
    auto add = [&](const std::string& name, const std::string& label, float width, eng::Color colour,
                   std::function<void()> onClick) {
        eng::Button& b = widgets::MakeButton(e, name, bar, label, {0.5f, 0}, {width, 70}, {x + width / 2, 16}, colour,
                                             widgets::FitFontSize(label, 30.0f, width - 16));
        b.onClick.AddListener(&b, std::move(onClick));
        x += width;
        return &b;
    };
    add("PreviousMark", "◀ PREV", 120, widgets::kQuiet, [this] { requests_.previous = true; });
    x += 10;
    playPause_ = add("PlayPause", "PAUSE", 150, widgets::kPrimary, [this] { requests_.toggle = true; });
    x += 10;
    add("NextMark", "NEXT ▶", 120, widgets::kQuiet, [this] { requests_.next = true; });
    x += 20;
    for (int i = 0; i < static_cast<int>(std::size(ReplayWatch::kSpeeds)); ++i) {
        const double s = ReplayWatch::kSpeeds[i];
        // Buttons are added in table order because Show pairs speeds_[i] with kSpeeds[i], and the
        // captured i is used as an index into that table.
        speeds_.push_back(add("Speed" + SpeedText(s), SpeedText(s), 84, widgets::kQuiet, [this, i] { requests_.speed = i; }));
        x += 8;
    }
}

float ControlBar::heightPixels() const { return kBarHeight * canvas_->scaleFactor(); }

// Places each mark by its share of the run, as an anchor on the track: frame 900 of 3600 sits at
// 0.25 whatever the window's width. Nodes are added and none are removed, so call it once per bar.
// The marks must come sorted by frame, since Situation stops at the first later one.
void ControlBar::SetMarks(const std::vector<WatchMark>& marks, long long finalFrame, float frameTime) {
    marks_ = marks;
    // At least 1, so a recording without frames does not divide by zero.
    const double total = static_cast<double>(std::max<long long>(1, finalFrame));
    for (const WatchMark& m : marks_) {
        const float at = static_cast<float>(static_cast<double>(m.frame) / total);
        const bool wave = m.kind == WatchMark::Kind::Wave;
        const eng::Vector2 size = wave ? eng::Vector2{4, 34} : m.kind == WatchMark::Kind::LevelUp ? eng::Vector2{16, 16}
                                                                                                  : eng::Vector2{10, 10};
        // Level-ups above the middle, hits below, waves across.
        const float y = wave ? 0.5f : m.kind == WatchMark::Kind::LevelUp ? 0.78f : 0.22f;
        eng::Object& o = widgets::Node(engine_, "Mark", *marksRoot_, {at, y}, size, {0, 0}, {0.5f, 0.5f});
        widgets::AddImage(o, "timeline_mark", wave ? eng::ImageShape::Rect
                                                   : m.kind == WatchMark::Kind::LevelUp ? eng::ImageShape::Diamond
                                                                                        : eng::ImageShape::Circle,
                          MarkColour(m.kind));
    }
    final_ = finalFrame;
    frameTime_ = frameTime;
}

void ControlBar::Show(const ReplayWatch& watch) {
    using P = ReplayWatch::Phase;
    const P phase = watch.phase();
    const long long frame = watch.frame();
    const double total = static_cast<double>(std::max<long long>(1, watch.finalFrame()));
    // A jump's progress counts from where the jump began, so it can't place the playhead. Halfway
    // through a jump from 400 to 800 in a run of 1600, progress is 0.5 but the head belongs at 600
    // / 1600 = 0.375.
    const float at = phase == P::Reading ? static_cast<float>(watch.progress())
                                         : static_cast<float>(static_cast<double>(frame) / total);
    played_->SetAnchors({0, 0}, {std::clamp(at, 0.0f, 1.0f), 1});
    played_->SetSizeDelta({0, -14});
    played_->SetAnchoredPosition({0, 0});
    playhead_->SetAnchors({at, 0.5f}, {at, 0.5f});
    playhead_->SetAnchoredPosition({0, 0});

    const double t = static_cast<double>(frame) * watch.frameTime();
    const double end = static_cast<double>(watch.finalFrame()) * watch.frameTime();
    time_->text = fmt::format("{} / {}   {}", MinSec(t), MinSec(end), SpeedText(watch.speed()));
    std::string status;
    eng::Color colour = widgets::kMuted;
    switch (phase) {
        case P::Reading: status = fmt::format("READING THE RUN… {:.0f}%", 100.0 * watch.progress()); break;
        case P::Seeking: status = fmt::format("GOING THERE… {:.0f}%", 100.0 * watch.progress()); break;
        case P::Watching:
        case P::Ended: status = Situation(watch, frame, phase == P::Ended); break;
        case P::Failed:
            status = watch.failure();
            colour = widgets::kWarning;
            break;
    }
    // A parting from the recording outranks the situation and the progress texts, but not a
    // failure, whose message says why nothing plays.
    if (auto d = watch.divergence(); d && phase != P::Failed) {
        status = fmt::format("PARTED FROM THE RECORDING AT {} ({})", MinSec(d->seconds), d->what);
        colour = widgets::kWarning;
    }
    status_->text = status;
    status_->color = colour;
    status_->fontSize = widgets::FitFontSize(status, 26.0f, kStatusWidth);
    time_->fontSize = widgets::FitFontSize(time_->text, 26.0f, kTimeWidth);

    // Ended is tested before paused, because the button then restarts the run whether or not it
    // was paused.
    const char* label = phase == P::Ended ? "AGAIN" : watch.paused() ? "PLAY" : "PAUSE";
    if (auto* text = playPause_->gameObject().transform().Find("Text"))
        if (auto* tx = text->gameObject().GetComponent<eng::Text>()) tx->text = label;
    for (size_t i = 0; i < speeds_.size(); ++i)
        if (auto* image = speeds_[i]->gameObject().GetComponent<eng::Image>())
            image->color = ReplayWatch::kSpeeds[i] == watch.speed() ? widgets::kAccent : widgets::kQuiet;
}

std::string ControlBar::Situation(const ReplayWatch& watch, long long frame, bool ended) const {
    // Nothing before the first wave (a run recorded from the menu may have none).
    std::string wave, level;
    // Later marks overwrite earlier ones, leaving the latest wave and level up to this frame. With
    // wave 1 at frame 60, level 2 at 700 and wave 2 at 900, frame 800 gives "WAVE 1 · LEVEL 2".
    for (const WatchMark& m : marks_) {
        if (m.frame > frame) break;
        // Must match the label that WatchDriver::Note writes, letter for letter.
        if (m.kind == WatchMark::Kind::Wave) wave = m.label == "Boss wave" ? "BOSS WAVE" : fmt::format("WAVE {}", m.value);
        if (m.kind == WatchMark::Kind::LevelUp) level = fmt::format("LEVEL {}", m.value);
    }
    // An outcome other than "win" or "lose" is shown as it was recorded.
    if (ended) return fmt::format("THE END: {}", watch.replay().outcome == "win"    ? "WON"
                                                 : watch.replay().outcome == "lose" ? "LOST"
                                                                                    : watch.replay().outcome);
    return wave.empty() || level.empty() ? wave + level : wave + " · " + level;
}

void ControlBar::OnTimelineClick() {
    eng::InputSystem* in = engine_.GetSystem<eng::InputSystem>();
    // final_ stays 0 until SetMarks has run, so this also turns away clicks made during the
    // reading.
    if (!in || final_ <= 0) return;
    const eng::Rect r = track_->worldRect();
    if (r.width <= 0.0f) return;
    const float x = in->pointerPosition().x;
    // A mark within a few pixels is what the viewer aimed at.
    const float reach = 12.0f * canvas_->scaleFactor();
    const WatchMark* best = nullptr;
    float bestDistance = reach;
    // Takes the nearest mark within reach; of two equally near, the later wins. With the track at
    // 24, 852 wide, and 3600 frames, a mark at 900 lies at x = 237, so a click at 245 picks it at
    // scale 1.
    for (const WatchMark& m : marks_) {
        const float mx = r.x + r.width * static_cast<float>(static_cast<double>(m.frame) / static_cast<double>(final_));
        if (std::fabs(mx - x) <= bestDistance) {
            bestDistance = std::fabs(mx - x);
            best = &m;
        }
    }
    // The same lead as ReplayWatch::JumpFrame, so clicking a mark and stepping to it land on the
    // same frame.
    const long long lead = std::llround(ReplayWatch::kLeadSeconds / static_cast<double>(frameTime_));
    // With a lead of 60 frames, a mark at 900 gives 840. Away from marks the click's share of the
    // track counts: x = 450 on that same track is half of it, frame 1800.
    requests_.seek = best ? std::max<long long>(0, best->frame - lead)
                          : std::llround(std::clamp((x - r.x) / r.width, 0.0f, 1.0f) * static_cast<float>(final_));
}

// Sets fields and clears none, so the caller has to start each frame with fresh requests or a key
// press would repeat. With Up and Down in one frame, Down wins.
void ReadKeys(const eng::InputSystem& in, WatchRequests& r) {
    if (in.GetKeyDown("Space")) r.toggle = true;
    if (in.GetKeyDown("Left")) r.previous = true;
    if (in.GetKeyDown("Right")) r.next = true;
    if (in.GetKeyDown("Home")) r.start = true;
    if (in.GetKeyDown("Escape")) r.close = true;
    if (in.GetKeyDown("Up")) r.speedStep = 1;
    if (in.GetKeyDown("Down")) r.speedStep = -1;
    // Keys 1 to 5 become indices 0 to 4. ApplyRequests uses the index unchecked, so this count
    // must not exceed the size of kSpeeds.
    for (int i = 0; i < 5; ++i)
        if (in.GetKeyDown(std::to_string(i + 1))) r.speed = i;
}


void ApplyRequests(ReplayWatch& watch, const WatchRequests& r) {
    using P = ReplayWatch::Phase;
    // Speed comes before the phase check below, so it can be chosen while the run is still being
    // read. `close` is left to the caller.
    if (r.speed >= 0) watch.SetSpeed(ReplayWatch::kSpeeds[r.speed]);
    // The clamp holds the ends: a step up from 8× stays at 8×.
    if (r.speedStep != 0)
        watch.SetSpeed(ReplayWatch::kSpeeds[std::clamp(SpeedIndex(watch.speed()) + r.speedStep, 0,
                                                       static_cast<int>(std::size(ReplayWatch::kSpeeds)) - 1)]);
    // Pause and jump requests made in these phases are ignored, not stored for later.
    if (watch.phase() == P::Reading || watch.phase() == P::Failed) return;
    if (r.toggle) {
        if (watch.phase() == P::Ended) {
            // Seek builds a new run, as the ended one can't play on; unpausing makes it start at
            // once.
            watch.Seek(0);
            watch.SetPaused(false);
        } else {
            watch.SetPaused(!watch.paused());
        }
    }
    // Seek sets a target without playing to it, so of several jumps asked for in one frame the
    // last one here decides, and a timeline click beats the buttons.
    if (r.start) watch.Seek(0);
    // Without an earlier mark, back means the start of the run.
    if (r.previous) watch.Seek(watch.PreviousMark() ? watch.JumpFrame(*watch.PreviousMark()) : 0);
    if (r.next)
        if (auto m = watch.NextMark()) watch.Seek(watch.JumpFrame(*m));
    if (r.seek >= 0) watch.Seek(r.seek);
}

}  // namespace watch
