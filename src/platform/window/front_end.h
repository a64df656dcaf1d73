#pragma once
// The desktop front end of one engine: the window, the real fonts behind text
// layout, the 3D and UI renderers and the diagnostic overlay, and the frame loop
// that ties them to the engine (events, tick, draw, present, pacing).
//
// A frame: events go into the input system; the engine ticks (not while the app is
// paused: minimised, or unfocused with window.pause_on_focus_loss); then the scene,
// the world-space canvases, the screen canvases and the overlay are drawn.
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/render/font_library.h"
#include "platform/render/scene_renderer.h"
#include "platform/window/window.h"

namespace eng {

class Engine;
class DebugOverlay;
namespace render {
class UIRenderer;
}

struct FrontEndRun {
    int frames = -1;         // stop after this many frames (-1: until closed or quit)
    double seconds = -1.0;   // stop after this much frame time
    float fixedFrameTime = 0.0f;  // > 0: every frame advances exactly this (screenshots, tests)
    std::string screenshot;  // write the last frame here as PNG, then stop
    std::string screenshotFolder;  // F12 writes tarnwick-<date>-<time>.png here
    // After each frame's tick; true ends the run there, as the bound would (a script's end).
    std::function<bool()> afterTick;
    // The engine's last tick before the window was there (FrontEndOpening): the first
    // frame's time runs from it, so the clocks lose nothing to the wait.
    std::optional<std::chrono::steady_clock::time_point> lastTick;
};

class FrontEnd {
public:
    // Opens the window (WindowError without a display) and installs the real font
    // metrics; the headless metrics come back when the front end goes.
    FrontEnd(Engine& engine, const WindowOptions& window, const render::FontPaths& fonts);
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // Runs frames until the window closes, the game quits or `run`'s bound is reached.
    // Returns the exit code (non-zero when the screenshot could not be written).
    int Run(const FrontEndRun& run);

    // [SECTION] One frame's steps, for tests and benchmarks.
    // False once the window was asked to close.
    bool PumpEvents();
    // Sets the input's screen to the framebuffer, applies changed desktop settings
    // (window mode, vsync, pause on focus loss, and the engine's side) and ticks
    // (unless the app is paused).
    void Tick(float dt);
    // Applies DesktopSettings::Current() when it changed since the last call.
    void ApplyDesktopSettings();
    void Render(float dt);
    void Present();
    // Writes the framebuffer (what Render drew last) to a PNG file.
    bool SaveScreenshot(const std::string& path, std::string& error) const;

    Window& window() { return *window_; }
    const render::FrameStats& lastStats() const { return stats_; }
    const std::shared_ptr<const render::FontLibrary>& fonts() const { return fonts_; }

private:
    friend class FrontEndOpening;
    FrontEnd(Engine& engine, std::shared_ptr<const render::FontLibrary> fonts);
    // The window, the renderers and the warm-up draw, on the calling thread (the GL
    // context is current on it afterwards).
    // `fonts`, when given, are the front end's fonts (waited for after the window).
    void OpenWindow(const WindowOptions& window,
                    const std::shared_future<std::shared_ptr<const render::FontLibrary>>& fonts);
    void InstallMetrics();

    Engine& engine_;
    std::unique_ptr<Window> window_;
    std::shared_ptr<const render::FontLibrary> fonts_;
    std::unique_ptr<render::SceneRenderer> scene_;
    std::unique_ptr<render::UIRenderer> ui_;
    std::unique_ptr<DebugOverlay> overlay_;
    render::FrameStats stats_;
    bool ignorePause_ = false;
    int appliedSettings_ = -1;  // DesktopSettings::revision() last applied
};

// A front end opened beside the main thread. Opening the window and its GL context
// and preparing the renderers (with software GL: compiling the UI shader) takes most
// of the start-up; meanwhile the main thread can start the game. The fonts are
// looked up (fontconfig) and loaded on a worker of their own; InstallFontMetrics
// waits for them, so that text laid out before the window is laid out as it will be
// drawn.
class FrontEndOpening {
public:
    FrontEndOpening(Engine& engine, const WindowOptions& window, const render::FontPaths::Choice& fonts);
    // Waits for the worker; what it opened goes with it.
    ~FrontEndOpening();
    FrontEndOpening(const FrontEndOpening&) = delete;
    FrontEndOpening& operator=(const FrontEndOpening&) = delete;

    // The worker is done (opened, or failed).
    bool ready() const { return done_.load(std::memory_order_acquire); }
    // The size asked for: the scene lays out for it until the window is there (a
    // window fitted to a smaller display comes out smaller).
    int askedWidth() const { return askedWidth_; }
    int askedHeight() const { return askedHeight_; }
    // Waits for the fonts and makes their metrics the active ones (call before laying
    // out text); throws what loading them threw (a font file that cannot be read).
    void InstallFontMetrics();
    // Waits for the worker and hands the front end over to the calling thread (its
    // GL context current here). Throws what the opening threw (WindowError without a
    // display). Once only.
    std::unique_ptr<FrontEnd> Finish();
    // Ticks `engine` on the calling thread at its target frame rate, with measured
    // frame times, until the worker is done or the game quits; returns the last
    // tick's time (FrontEndRun::lastTick). Nothing is drawn meanwhile.
    std::chrono::steady_clock::time_point TickWhileOpening(Engine& engine);

private:
    std::unique_ptr<FrontEnd> front_;
    std::shared_future<std::shared_ptr<const render::FontLibrary>> fonts_;
    bool show_ = true;  // opened hidden, shown when handed over
    bool videoHeld_ = false;  // SDL's video started on the constructing thread
    int askedWidth_ = 0, askedHeight_ = 0;
    std::exception_ptr error_;
    std::atomic<bool> done_{false};
    std::thread worker_;
};

}  // namespace eng
