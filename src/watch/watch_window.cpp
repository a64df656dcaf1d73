/*
 * Plays a recorded run in a window until it is closed or a bound is reached, then prints how the
 * run compared with its recording and returns the exit status. Each pass of the loop collects
 * events, ticks the controls, turns their requests into calls on the ReplayWatch, moves the replay
 * on, and draws the run and then the bar. Two engines are kept apart: `controls` belongs to this
 * window, while the run's engine comes from the watch. The order within a pass matters, since
 * requests last one pass and pictures are saved before the frame is presented.
 */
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
#include "watch/control_bar.h"
#include "watch/replay_watch.h"

namespace watch {

namespace {

using Clock = std::chrono::steady_clock;

// Round the run's picture.
constexpr eng::Color kBackground{0.05f, 0.06f, 0.09f, 1.0f};

}  // namespace

int RunWatchWindow(const sim::Replay& replay, const std::string& path, const WatchWindowOptions& o, std::ostream& out,
                   std::ostream& err) {
    // The controls' engine: it gets the window's input; the run's engine gets none.
    eng::Engine controls;
    eng::InstallUI(controls);
    std::unique_ptr<eng::FrontEndOpening> opening = app::OpenWindow(controls, o.window);
    opening->InstallFontMetrics();
    // Declared before the view and the renderer that use its fonts, so it is destroyed after them.
    std::unique_ptr<eng::FrontEnd> front = opening->Finish();
    eng::Window& window = front->window();
    WatchRequests requests;
    ControlBar bar(controls, requests);
    eng::InsetView view(front->fonts(), eng::Settings::Global().GetFloat("window.figure_picture_pixels", 48.0f));
    eng::render::UIRenderer ui(front->fonts());

    ReplayWatch watch(replay, path, {});
    watch.SetSpeed(o.speed);
    // A start at zero or earlier needs no jump, so the jump counts as already made.
    bool marksShown = false, startSought = o.fromSeconds <= 0.0;
    // Negative frames or seconds mean no such bound. Zero is a bound, and ends the watch after its
    // first drawn pass.
    const bool bounded = o.window.frames >= 0 || o.window.seconds >= 0.0 || !o.window.screenshot.empty();
    // A positive frame time replaces the clock in dt and also turns off the pacing at the end of
    // the loop.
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
        // A paused window idles and restarts both clocks, so the pause enters neither dt nor the
        // pacing. A bounded watch carries on, or it could not reach its bound while paused.
        if (window.appPaused() && !bounded) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            last = next = Clock::now();
            continue;
        }
        const int w = window.drawableWidth(), h = window.drawableHeight();
        if (auto* in = controls.GetSystem<eng::InputSystem>()) in->SetScreenSize(w, h);
        // Cleared before Tick, so the bar's clicks from Tick and the keys read after it land in
        // the same fresh requests and act once.
        requests = {};
        controls.Tick(dt);
        if (auto* in = controls.GetSystem<eng::InputSystem>()) ReadKeys(*in, requests);
        if (requests.close || controls.quitRequested()) break;
        ApplyRequests(watch, requests);

        // Reading the run and jumps take a slice of each frame, so the window stays live.
        using P = ReplayWatch::Phase;
        // Bounds count the frames of watching only: reading the run and jumping take
        // as long as the machine needs.
        const bool counted = startSought && (watch.phase() == P::Watching || watch.phase() == P::Ended ||
                                             watch.phase() == P::Failed);
        if (watch.phase() == P::Reading || watch.phase() == P::Seeking) {
            // The clock is checked between batches, so a slice can overrun its 25 ms by one Work
            // call.
            const auto until = Clock::now() + std::chrono::milliseconds(25);
            while ((watch.phase() == P::Reading || watch.phase() == P::Seeking) && Clock::now() < until) watch.Work(30);
        } else {
            // A long frame (the one after a jump, a stall) plays no more than a short one.
            watch.Advance(std::min(dt, 0.05f), 64);
        }
        if (!marksShown && watch.phase() != P::Reading) {
            bar.SetMarks(watch.marks(), watch.finalFrame(), watch.frameTime());
            marksShown = true;
        }
        // `counted` was worked out earlier in this pass, so the pass that starts the jump does not
        // count towards a bound.
        if (!startSought && watch.phase() == P::Watching) {
            startSought = true;
            // Rounded because the frame time is a float: 12.5 s at a frame time of 1/60 s divides
            // to just under 750, which truncation would turn into 749.
            watch.Seek(std::llround(o.fromSeconds / static_cast<double>(watch.frameTime())));
        }
        bar.Show(watch);

        // The run above the bar, at the screen size it plays at, as large as fits.
        eng::InsetView::ClearWindow(w, h, kBackground);
        if (eng::Engine* game = watch.engine()) {
            const eng::InputSystem* gameInput = game->GetSystem<eng::InputSystem>();
            const eng::ScreenSize screen = gameInput ? gameInput->screen() : eng::InputSystem::headlessScreen();
            // At least one pixel, so the scale stays positive in a window shorter than the bar.
            const float room = std::max(1.0f, static_cast<float>(h) - bar.heightPixels());
            // The tighter side decides. A 1920 x 1080 run in a 1280 x 720 window with an 80 pixel
            // bar has 640 pixels of height: the scale is min(0.667, 0.593), the picture 1138 x
            // 640, placed at x = 71, y = 80.
            const float scale = std::min(static_cast<float>(w) / static_cast<float>(screen.width),
                                         room / static_cast<float>(screen.height));
            const int vw = std::max(1, static_cast<int>(std::lround(static_cast<float>(screen.width) * scale)));
            const int vh = std::max(1, static_cast<int>(std::lround(static_cast<float>(screen.height) * scale)));
            // Drawn at the run's own size and scaled by Show. The time passed follows the watch
            // speed and is zero while paused, so the picture stands still too.
            view.Draw(*game, screen.width, screen.height, dt * static_cast<float>(watch.paused() ? 0.0 : watch.speed()));
            view.Show((w - vw) / 2, static_cast<int>(std::lround(bar.heightPixels())) + (static_cast<int>(room) - vh) / 2, vw,
                      vh);
        }
        eng::render::FrameStats stats;
        ui.DrawScreen(controls, w, h, stats);

        if (counted) {
            ++shown;
            // Window time, not run time: the watch speed does not change when a bound in seconds
            // is reached.
            elapsed += dt;
        }
        // Whichever bound is met first ends the watch. With a screenshot alone, one counted frame
        // is enough.
        const bool done = bounded && ((o.window.frames >= 0 && shown >= o.window.frames) ||
                                      (o.window.seconds >= 0.0 && elapsed >= o.window.seconds) ||
                                      (o.window.frames < 0 && o.window.seconds < 0.0 && shown >= 1));
        // The loop ends in this same pass, so this picture is taken once. A failed write sets the
        // status but still lets the report below be printed.
        if (done && !o.window.screenshot.empty()) {
            std::string error;
            if (!front->SaveScreenshot(o.window.screenshot, error)) {
                err << "tarnwick replay: the screenshot '" << o.window.screenshot << "' could not be written: " << error << "\n";
                rc = 1;
            } else {
                eng::Log::Infof("Screenshot of frame {} written to {}", shown, o.window.screenshot);
            }
        }
        // A picture asked for by the user does not touch the exit status. A folder that cannot be
        // made is not reported here: the save that follows reports its own failure.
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
            // The deadline advances by fixed steps, so small oversleeps do not add up. A pass 40
            // ms late is made up by the next ones running without sleep; past 100 ms the lost time
            // is dropped.
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
            const auto t = Clock::now();
            if (next > t) std::this_thread::sleep_until(next);
            else if (t - next > std::chrono::milliseconds(100)) next = t;
        }
    }

    const double seconds = static_cast<double>(watch.frame()) * static_cast<double>(watch.frameTime());
    // A failure is reported ahead of a divergence, and both return 1 whatever the screenshot did.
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
