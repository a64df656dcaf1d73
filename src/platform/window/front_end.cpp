#include "platform/window/front_end.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/core/desktop_settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/startup_clock.h"
#include "platform/input/input_system.h"
#include "platform/render/ui_renderer.h"
#include "platform/window/debug_overlay.h"
#include "platform/window/png_file.h"

namespace eng {

namespace {

std::shared_ptr<const render::FontLibrary> LoadFonts(const render::FontPaths& fonts) {
    StartupClock::Scope t("fonts");
    return std::make_shared<render::FontLibrary>(fonts);
}

}  // namespace

FrontEnd::FrontEnd(Engine& engine, const WindowOptions& window, const render::FontPaths& fonts)
    // Fonts first: a missing font is reported before a window flashes up.
    : FrontEnd(engine, LoadFonts(fonts)) {
    OpenWindow(window, {});
    InstallMetrics();
}

FrontEnd::FrontEnd(Engine& engine, std::shared_ptr<const render::FontLibrary> fonts)
    : engine_(engine), fonts_(std::move(fonts)) {}

void FrontEnd::OpenWindow(const WindowOptions& window,
                          const std::shared_future<std::shared_ptr<const render::FontLibrary>>& fonts) {
    {
        StartupClock::Scope t("window and GL context");
        window_ = std::make_unique<Window>(window);
    }
    StartupClock::Scope t("renderers");
    scene_ = std::make_unique<render::SceneRenderer>();
    scene_->SetImpostorPixels(window.figurePicturePixels);
    if (fonts.valid()) fonts_ = fonts.get();
    ui_ = std::make_unique<render::UIRenderer>(fonts_);
    overlay_ = std::make_unique<DebugOverlay>(*window_);
    ui_->WarmUp(window_->drawableWidth(), window_->drawableHeight());
}

void FrontEnd::InstallMetrics() {
    FontMetrics::SetActive(std::make_shared<render::FreeTypeFontMetrics>(fonts_));
    if (window_)
        if (auto* in = engine_.GetSystem<InputSystem>()) in->SetScreenSize(window_->drawableWidth(), window_->drawableHeight());
}

FrontEndOpening::FrontEndOpening(Engine& engine, const WindowOptions& window, const render::FontPaths::Choice& fonts) {
    // SDL's video start may connect to the session bus, and without one libdbus forks
    // to launch it; a child forked while another thread holds the allocator's lock
    // never gets to exec. So video starts here, before any worker of the opening, and
    // the window's own start on the worker only counts up. A failure is left to the
    // window to report.
    videoHeld_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    fonts_ = std::async(std::launch::async, [fonts] {
                 StartupClock::Scope t("font lookup and fonts");
                 return std::shared_ptr<const render::FontLibrary>(LoadFonts(render::FontPaths::Resolve(fonts)));
             }).share();
    // std::unique_ptr cannot reach the private constructor through make_unique.
    front_.reset(new FrontEnd(engine, nullptr));
    show_ = !window.hidden;
    askedWidth_ = window.state.width;
    askedHeight_ = window.state.height;
    WindowOptions hidden = window;
    hidden.hidden = true;
    worker_ = std::thread([this, hidden] {
        try {
            front_->OpenWindow(hidden, fonts_);
        } catch (...) {
            error_ = std::current_exception();
        }
        // A context left current on an ended thread could not be taken over.
        if (front_->window_) front_->window_->ReleaseContext();
        done_.store(true, std::memory_order_release);
    });
}

FrontEndOpening::~FrontEndOpening() {
    if (worker_.joinable()) worker_.join();
    // GL objects go on this thread, with their context current here.
    if (front_ && front_->window_) {
        try {
            front_->window_->MakeContextCurrent();
        } catch (const std::exception& e) {
            Log::Warningf("{}", e.what());
        }
    }
    front_.reset();
    if (videoHeld_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::chrono::steady_clock::time_point FrontEndOpening::TickWhileOpening(Engine& engine) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!ready() && !engine.quitRequested()) {
        const auto now = Clock::now();
        engine.Tick(std::chrono::duration<float>(now - last).count());
        last = now;
        const int target = engine.time().targetFrameRate;
        const auto next = now + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(1.0 / (target > 0 ? target : 60)));
        // Short naps: the first drawn frame follows the window by a millisecond, not a frame.
        while (!ready() && Clock::now() < next) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return last;
}

void FrontEndOpening::InstallFontMetrics() {
    FontMetrics::SetActive(std::make_shared<render::FreeTypeFontMetrics>(fonts_.get()));
}

std::unique_ptr<FrontEnd> FrontEndOpening::Finish() {
    if (worker_.joinable()) worker_.join();
    if (!front_) throw std::logic_error("FrontEndOpening::Finish: the front end was handed over already");
    // A font that cannot be read is the first thing to tell, as without the opening.
    (void)fonts_.get();
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    front_->window_->MakeContextCurrent();
    if (show_) front_->window_->Show();
    front_->InstallMetrics();
    return std::move(front_);
}

FrontEnd::~FrontEnd() {
    // Takes the FreeType metrics out of use before the parts built around them are torn down.
    FontMetrics::SetActive(nullptr);
    // GL objects go while their context is alive (a window that failed to open left none).
    overlay_.reset();
    ui_.reset();
    scene_.reset();
    window_.reset();
}

bool FrontEnd::PumpEvents() {
    bool open = window_->PumpEvents(engine_);
    // Changes the settings, not the window, so that the stored choice and the window agree.
    // ApplyDesktopSettings switches the window on the next Tick.
    if (window_->TakeFullscreenToggle()) {
        DesktopSettings next = DesktopSettings::Current();
        next.fullscreen = !window_->fullscreen();
        DesktopSettings::Change(next);
    }
    return open;
}

void FrontEnd::ApplyDesktopSettings() {
    // Called on each Tick; an unchanged revision makes it return at once.
    if (appliedSettings_ == DesktopSettings::revision()) return;
    appliedSettings_ = DesktopSettings::revision();
    const DesktopSettings& d = DesktopSettings::Current();
    window_->SetFullscreen(d.fullscreen);
    if (d.vsync != window_->vsync()) window_->SetVsync(d.vsync);
    window_->SetPauseOnFocusLoss(d.pauseOnFocusLoss);
    d.ApplyTo(engine_);
}

void FrontEnd::Tick(float dt) {
    ApplyDesktopSettings();
    // Set before the engine ticks, so that layout and pointer work in this frame use the current
    // framebuffer size.
    if (auto* in = engine_.GetSystem<InputSystem>()) in->SetScreenSize(window_->drawableWidth(), window_->drawableHeight());
    if (!window_->appPaused() || ignorePause_) engine_.Tick(dt);
}

void FrontEnd::Render(float dt) {
    // The draw calls below share these counts, so they start from zero each frame.
    stats_ = {};
    int w = window_->drawableWidth(), h = window_->drawableHeight();
    scene_->Draw(engine_, w, h, dt, stats_);
    // World-space canvases need the camera's matrix and are skipped without one. Screen canvases
    // follow, then the overlay, so each lies over what was drawn before.
    if (scene_->hasCamera()) ui_->DrawWorld(engine_, scene_->viewProjection(), stats_);
    ui_->DrawScreen(engine_, w, h, stats_);
    overlay_->Record(dt);
    overlay_->Draw(engine_, stats_, window_->overlayVisible());
}

void FrontEnd::Present() { window_->Swap(); }

// Belongs between Render and Present: ReadPixels takes the back buffer, whose content is undefined
// after a swap.
bool FrontEnd::SaveScreenshot(const std::string& path, std::string& error) const {
    int w = 0, h = 0;
    std::vector<uint8_t> px = window_->ReadPixels(w, h);
    return WritePng(path, w, h, px, error);
}

int FrontEnd::Run(const FrontEndRun& run) {
    using Clock = std::chrono::steady_clock;
    // A screenshot run or a scripted one is the same however the desktop treats its window.
    const bool steady = !run.screenshot.empty() || static_cast<bool>(run.afterTick);
    ignorePause_ = steady;
    auto last = run.lastTick.value_or(Clock::now());
    auto next = Clock::now();
    long long frame = 0;
    double elapsed = 0.0;
    while (true) {
        if (!PumpEvents()) break;
        auto now = Clock::now();
        float dt = run.fixedFrameTime > 0.0f ? run.fixedFrameTime : std::chrono::duration<float>(now - last).count();
        last = now;
        if (window_->appPaused() && !steady) {
            // Minimised or in the background: no frames, little CPU.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            last = Clock::now();
            next = last;
            continue;
        }
        Tick(dt);
        if (engine_.quitRequested()) break;
        const bool ended = run.afterTick && run.afterTick();
        Render(dt);
        ++frame;
        elapsed += dt;
        bool done = ended || (run.frames >= 0 && frame >= run.frames) || (run.seconds >= 0.0 && elapsed >= run.seconds);
        if (done && !run.screenshot.empty()) {
            std::string error;
            if (!SaveScreenshot(run.screenshot, error)) {
                Log::Errorf("Screenshot '{}' could not be written: {}", run.screenshot, error);
                return 1;
            }
            Log::Infof("Screenshot of frame {} written to {}", frame, run.screenshot);
        }
        if (window_->TakeScreenshotRequest() && !run.screenshotFolder.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(run.screenshotFolder, ec);
            std::time_t t = std::time(nullptr);
            char stamp[32];
            std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", std::localtime(&t));
            std::string path = run.screenshotFolder + "/tarnwick-" + stamp + ".png";
            std::string error;
            if (SaveScreenshot(path, error)) Log::Infof("Screenshot written to {}", path);
            else Log::Warningf("Screenshot '{}' could not be written: {}", path, error);
        }
        Present();
        if (frame == 1) {
            StartupClock::Mark("first frame shown");
            // The start-up benchmark reads this line's time.
            Log::Info("The first frame is shown");
        }
        if (done) break;
        // Pacing at the target frame rate: vsync usually waits already; this keeps a
        // window without vsync (or a fast virtual display) from spinning.
        int target = engine_.time().targetFrameRate;
        if (target > 0 && run.fixedFrameTime <= 0.0f) {
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
            auto t = Clock::now();
            if (next > t) std::this_thread::sleep_until(next);
            else if (t - next > std::chrono::milliseconds(100)) next = t;  // far behind: do not race to catch up
        }
    }
    return 0;
}

}  // namespace eng
