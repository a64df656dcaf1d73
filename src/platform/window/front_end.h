#pragma once
// The desktop front end of one engine: the window, the real fonts behind text
// layout, the 3D and UI renderers and the diagnostic overlay, and the frame loop
// that ties them to the engine (events, tick, draw, present, pacing).
//
// A frame: events go into the input system; the engine ticks (not while the app is
// paused: minimised, or unfocused with window.pause_on_focus_loss); then the scene,
// the world-space canvases, the screen canvases and the overlay are drawn.
#include <functional>
#include <memory>
#include <string>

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

}  // namespace eng
