#include "watch/watch_window.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <thread>
#include <vector>

#include "platform/core/desktop_settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/input/input_system.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/ui_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"
#include "platform/window/front_end.h"
#include "platform/window/inset_view.h"
#include "ui/widgets.h"
#include "watch/replay_watch.h"

namespace watch {

namespace {

using Clock = std::chrono::steady_clock;

// The control bar's units: a square reference, so the bar reads the same in a tall
// window and a wide one.
constexpr float kReference = 900.0f;
constexpr float kBarHeight = 190.0f;
constexpr float kStatusWidth = 330.0f, kLegendWidth = 260.0f, kTimeWidth = 220.0f;
constexpr eng::Color kBackground{0.05f, 0.06f, 0.09f, 1.0f};
constexpr eng::Color kTrack{0.22f, 0.24f, 0.32f, 1.0f};
constexpr eng::Color kPlayed{0.45f, 0.50f, 0.62f, 1.0f};

eng::Color MarkColour(WatchMark::Kind k) {
    switch (k) {
        case WatchMark::Kind::Wave: return widgets::kGem;
        case WatchMark::Kind::LevelUp: return widgets::kGold;
        case WatchMark::Kind::Damage: return widgets::kWarning;
    }
    return eng::Color::white();
}

std::string MinSec(double seconds) {
    const long long s = std::max(0LL, static_cast<long long>(std::floor(seconds)));
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

std::string SpeedText(double speed) { return speed < 1.0 ? "0.5×" : fmt::format("{}×", static_cast<int>(speed)); }

// What the viewer asked for during one frame.
struct Requests {
    bool toggle = false, previous = false, next = false, start = false, close = false;
    int speed = -1;         // an index into kSpeeds
    int speedStep = 0;      // -1 slower, +1 faster
    long long seek = -1;    // a frame
};

// The control bar, in the controls' own engine.
class ControlBar {
public:
    ControlBar(eng::Engine& e, Requests& requests) : engine_(e), requests_(requests) {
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
        t.SetSizeDelta({-48, 34});
        t.SetAnchoredPosition({0, -60});
        widgets::AddImage(timeline, "timeline_track", eng::ImageShape::RoundedPanel, kTrack, /*raycast=*/true);
        track_ = &t;
        auto& click = timeline.AddComponent<eng::Button>();
        click.onClick.AddListener(&click, [this] { OnTimelineClick(); });
        eng::Object& played = e.CreateObject("Played", &timeline);
        played_ = &eng::EnsureRect(played);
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
        float x = -w / 2;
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
            speeds_.push_back(add("Speed" + SpeedText(s), SpeedText(s), 84, widgets::kQuiet, [this, i] { requests_.speed = i; }));
            x += 8;
        }
    }

    // The bar's height in window pixels (the run is drawn above it).
    float heightPixels() const { return kBarHeight * canvas_->scaleFactor(); }

    void SetMarks(const ReplayWatch& watch) {
        marks_ = watch.marks();
        const double total = static_cast<double>(std::max<long long>(1, watch.finalFrame()));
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
        final_ = watch.finalFrame();
        frameTime_ = watch.frameTime();
    }

    void Show(const ReplayWatch& watch) {
        using P = ReplayWatch::Phase;
        const P phase = watch.phase();
        const long long frame = watch.frame();
        const double total = static_cast<double>(std::max<long long>(1, watch.finalFrame()));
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
        if (auto d = watch.divergence(); d && phase != P::Failed) {
            status = fmt::format("PARTED FROM THE RECORDING AT {} ({})", MinSec(d->seconds), d->what);
            colour = widgets::kWarning;
        }
        status_->text = status;
        status_->color = colour;
        status_->fontSize = widgets::FitFontSize(status, 26.0f, kStatusWidth);
        time_->fontSize = widgets::FitFontSize(time_->text, 26.0f, kTimeWidth);

        const char* label = phase == P::Ended ? "AGAIN" : watch.paused() ? "PLAY" : "PAUSE";
        if (auto* text = playPause_->gameObject().transform().Find("Text"))
            if (auto* tx = text->gameObject().GetComponent<eng::Text>()) tx->text = label;
        for (size_t i = 0; i < speeds_.size(); ++i)
            if (auto* image = speeds_[i]->gameObject().GetComponent<eng::Image>())
                image->color = ReplayWatch::kSpeeds[i] == watch.speed() ? widgets::kAccent : widgets::kQuiet;
    }

private:
    // The wave and the level as the marks so far tell them (the run's own HUD shows the rest).
    std::string Situation(const ReplayWatch& watch, long long frame, bool ended) const {
        std::string wave = "WAVE 1", level;
        for (const WatchMark& m : marks_) {
            if (m.frame > frame) break;
            if (m.kind == WatchMark::Kind::Wave) wave = m.label == "Boss wave" ? "BOSS WAVE" : fmt::format("WAVE {}", m.value);
            if (m.kind == WatchMark::Kind::LevelUp) level = fmt::format(" · LEVEL {}", m.value);
        }
        if (ended) return fmt::format("THE END: {}", watch.replay().outcome == "win"    ? "WON"
                                                     : watch.replay().outcome == "lose" ? "LOST"
                                                                                        : watch.replay().outcome);
        return wave + level;
    }

    void OnTimelineClick() {
        eng::InputSystem* in = engine_.GetSystem<eng::InputSystem>();
        if (!in || final_ <= 0) return;
        const eng::Rect r = track_->worldRect();
        if (r.width <= 0.0f) return;
        const float x = in->pointerPosition().x;
        // A mark within a few pixels is what the viewer aimed at.
        const float reach = 12.0f * canvas_->scaleFactor();
        const WatchMark* best = nullptr;
        float bestDistance = reach;
        for (const WatchMark& m : marks_) {
            const float mx = r.x + r.width * static_cast<float>(static_cast<double>(m.frame) / static_cast<double>(final_));
            if (std::fabs(mx - x) <= bestDistance) {
                bestDistance = std::fabs(mx - x);
                best = &m;
            }
        }
        const long long lead = std::llround(ReplayWatch::kLeadSeconds / static_cast<double>(frameTime_));
        requests_.seek = best ? std::max<long long>(0, best->frame - lead)
                              : std::llround(std::clamp((x - r.x) / r.width, 0.0f, 1.0f) * static_cast<float>(final_));
    }

    eng::Engine& engine_;
    Requests& requests_;
    eng::Canvas* canvas_ = nullptr;
    eng::Text* status_ = nullptr;
    eng::Text* time_ = nullptr;
    eng::RectTransform* track_ = nullptr;
    eng::RectTransform* played_ = nullptr;
    eng::RectTransform* playhead_ = nullptr;
    eng::Object* marksRoot_ = nullptr;
    eng::Button* playPause_ = nullptr;
    std::vector<eng::Button*> speeds_;
    std::vector<WatchMark> marks_;
    long long final_ = 0;
    float frameTime_ = 1.0f / 60.0f;
};

void ReadKeys(const eng::InputSystem& in, Requests& r) {
    if (in.GetKeyDown("Space")) r.toggle = true;
    if (in.GetKeyDown("Left")) r.previous = true;
    if (in.GetKeyDown("Right")) r.next = true;
    if (in.GetKeyDown("Home")) r.start = true;
    if (in.GetKeyDown("Escape")) r.close = true;
    if (in.GetKeyDown("Up")) r.speedStep = 1;
    if (in.GetKeyDown("Down")) r.speedStep = -1;
    for (int i = 0; i < 5; ++i)
        if (in.GetKeyDown(std::to_string(i + 1))) r.speed = i;
}

int SpeedIndex(double speed) {
    for (int i = 0; i < static_cast<int>(std::size(ReplayWatch::kSpeeds)); ++i)
        if (ReplayWatch::kSpeeds[i] == speed) return i;
    return 1;
}

void Apply(ReplayWatch& watch, const Requests& r) {
    using P = ReplayWatch::Phase;
    if (r.speed >= 0) watch.SetSpeed(ReplayWatch::kSpeeds[r.speed]);
    if (r.speedStep != 0)
        watch.SetSpeed(ReplayWatch::kSpeeds[std::clamp(SpeedIndex(watch.speed()) + r.speedStep, 0,
                                                       static_cast<int>(std::size(ReplayWatch::kSpeeds)) - 1)]);
    if (watch.phase() == P::Reading || watch.phase() == P::Failed) return;
    if (r.toggle) {
        if (watch.phase() == P::Ended) {
            watch.Seek(0);
            watch.SetPaused(false);
        } else {
            watch.SetPaused(!watch.paused());
        }
    }
    if (r.start) watch.Seek(0);
    if (r.previous) watch.Seek(watch.PreviousMark() ? watch.JumpFrame(*watch.PreviousMark()) : 0);
    if (r.next)
        if (auto m = watch.NextMark()) watch.Seek(watch.JumpFrame(*m));
    if (r.seek >= 0) watch.Seek(r.seek);
}

}  // namespace

int RunWatchWindow(const sim::Replay& replay, const std::string& path, const WatchWindowOptions& o, std::ostream& out,
                   std::ostream& err) {
    // The controls' engine: it gets the window's input; the run's engine gets none.
    eng::Engine controls;
    eng::InstallUI(controls);
    std::unique_ptr<eng::FrontEnd> front = app::OpenWindow(controls, o.window);
    eng::Window& window = front->window();
    Requests requests;
    ControlBar bar(controls, requests);
    eng::InsetView view(front->fonts(), eng::Settings::Global().GetFloat("window.figure_picture_pixels", 48.0f));
    eng::render::UIRenderer ui(front->fonts());

    ReplayWatch watch(replay, path, {});
    watch.SetSpeed(o.speed);
    bool marksShown = false, startSought = o.fromSeconds <= 0.0;
    const bool bounded = o.window.frames >= 0 || o.window.seconds >= 0.0 || !o.window.screenshot.empty();
    const float fixed = o.window.frameTime;
    const std::string screenshotFolder = eng::Settings::Global().DataDir() + "/screenshots";

    auto last = Clock::now();
    auto next = last;
    long long shown = 0;
    double elapsed = 0.0;
    int rc = 0;
    while (true) {
        if (!front->PumpEvents()) break;
        if (eng::DesktopSettings::Current().fullscreen != window.fullscreen())
            window.SetFullscreen(eng::DesktopSettings::Current().fullscreen);
        const auto now = Clock::now();
        const float dt = fixed > 0.0f ? fixed : std::chrono::duration<float>(now - last).count();
        last = now;
        if (window.appPaused() && !bounded) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            last = next = Clock::now();
            continue;
        }
        const int w = window.drawableWidth(), h = window.drawableHeight();
        if (auto* in = controls.GetSystem<eng::InputSystem>()) in->SetScreenSize(w, h);
        requests = {};
        controls.Tick(dt);
        if (auto* in = controls.GetSystem<eng::InputSystem>()) ReadKeys(*in, requests);
        if (requests.close || controls.quitRequested()) break;
        Apply(watch, requests);

        // Reading the run and jumps take a slice of each frame, so the window stays live.
        using P = ReplayWatch::Phase;
        // Bounds count the frames of watching only: reading the run and jumping take
        // as long as the machine needs.
        const bool counted = startSought && (watch.phase() == P::Watching || watch.phase() == P::Ended ||
                                             watch.phase() == P::Failed);
        if (watch.phase() == P::Reading || watch.phase() == P::Seeking) {
            const auto until = Clock::now() + std::chrono::milliseconds(25);
            while ((watch.phase() == P::Reading || watch.phase() == P::Seeking) && Clock::now() < until) watch.Work(30);
        } else {
            // A long frame (the one after a jump, a stall) plays no more than a short one.
            watch.Advance(std::min(dt, 0.05f), 64);
        }
        if (!marksShown && watch.phase() != P::Reading) {
            bar.SetMarks(watch);
            marksShown = true;
        }
        if (!startSought && watch.phase() == P::Watching) {
            startSought = true;
            watch.Seek(std::llround(o.fromSeconds / static_cast<double>(watch.frameTime())));
        }
        bar.Show(watch);

        // The run above the bar, at the screen size it plays at, as large as fits.
        eng::InsetView::ClearWindow(w, h, kBackground);
        if (eng::Engine* game = watch.engine()) {
            const eng::InputSystem* gameInput = game->GetSystem<eng::InputSystem>();
            const eng::ScreenSize screen = gameInput ? gameInput->screen() : eng::InputSystem::headlessScreen();
            const float room = std::max(1.0f, static_cast<float>(h) - bar.heightPixels());
            const float scale = std::min(static_cast<float>(w) / static_cast<float>(screen.width),
                                         room / static_cast<float>(screen.height));
            const int vw = std::max(1, static_cast<int>(std::lround(static_cast<float>(screen.width) * scale)));
            const int vh = std::max(1, static_cast<int>(std::lround(static_cast<float>(screen.height) * scale)));
            view.Draw(*game, screen.width, screen.height, dt * static_cast<float>(watch.paused() ? 0.0 : watch.speed()));
            view.Show((w - vw) / 2, static_cast<int>(std::lround(bar.heightPixels())) + (static_cast<int>(room) - vh) / 2, vw,
                      vh);
        }
        eng::render::FrameStats stats;
        ui.DrawScreen(controls, w, h, stats);

        if (counted) {
            ++shown;
            elapsed += dt;
        }
        const bool done = bounded && ((o.window.frames >= 0 && shown >= o.window.frames) ||
                                      (o.window.seconds >= 0.0 && elapsed >= o.window.seconds) ||
                                      (o.window.frames < 0 && o.window.seconds < 0.0 && shown >= 1));
        if (done && !o.window.screenshot.empty()) {
            std::string error;
            if (!front->SaveScreenshot(o.window.screenshot, error)) {
                err << "tarnwick replay: the screenshot '" << o.window.screenshot << "' could not be written: " << error << "\n";
                rc = 1;
            } else {
                eng::Log::Infof("Screenshot of frame {} written to {}", shown, o.window.screenshot);
            }
        }
        if (window.TakeScreenshotRequest()) {
            std::error_code ec;
            std::filesystem::create_directories(screenshotFolder, ec);
            const std::string shot = screenshotFolder + "/tarnwick-replay-" + std::to_string(watch.frame()) + ".png";
            std::string error;
            if (front->SaveScreenshot(shot, error)) eng::Log::Infof("Screenshot written to {}", shot);
            else eng::Log::Warningf("Screenshot '{}' could not be written: {}", shot, error);
        }
        front->Present();
        if (done) break;
        if (fixed <= 0.0f) {
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
            const auto t = Clock::now();
            if (next > t) std::this_thread::sleep_until(next);
            else if (t - next > std::chrono::milliseconds(100)) next = t;
        }
    }

    const double seconds = static_cast<double>(watch.frame()) * static_cast<double>(watch.frameTime());
    if (watch.phase() == ReplayWatch::Phase::Failed) {
        err << "tarnwick replay: " << watch.failure() << "\n";
        return 1;
    }
    if (auto d = watch.divergence()) {
        out << fmt::format("replay {}: parted from the recording at frame {} (t = {:.4f} s): {} differs\n", path, d->frame,
                           d->seconds, d->what);
        return 1;
    }
    if (watch.phase() == ReplayWatch::Phase::Ended)
        out << fmt::format("replay {}: watched to the end, the same as the recording: {} frames ({:.2f} s), outcome {}\n",
                           path, watch.frame(), seconds, replay.outcome);
    else
        out << fmt::format("replay {}: watched to frame {} of {} ({:.2f} s), the same as the recording so far\n", path,
                           watch.frame(), watch.finalFrame(), seconds);
    return rc;
}

}  // namespace watch
