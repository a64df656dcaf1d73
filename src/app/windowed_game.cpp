#include "app/windowed_game.h"

#include <filesystem>

#include "app/game_app.h"
#include "app/stress_window.h"
#include "levels/scene_index.h"
#include "platform/core/desktop_settings.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/input/input_system.h"
#include "ui/pause_key.h"

namespace app {

namespace {

// Screenshots and bounded runs are reproducible: they neither read nor change the
// remembered window.
bool RemembersWindow(const WindowedOptions& o) {
    return o.screenshot.empty() && o.stress == 0 && o.frames < 0 && o.seconds < 0.0 &&
           eng::Settings::Global().GetBool("window.remember", true);
}

std::string StatePath(const WindowedOptions& o) { return eng::WindowState::DefaultPath(o.settingsFile); }

// SDL's mapping database where players put it: beside the settings file.
std::string GamepadMappingsPath(const WindowedOptions& o) {
    std::filesystem::path p(o.settingsFile);
    const std::filesystem::path name("gamecontrollerdb.txt");
    return (p.has_parent_path() ? p.parent_path() / name : name).string();
}

}  // namespace

std::unique_ptr<eng::FrontEndOpening> OpenWindow(eng::Engine& engine, const WindowedOptions& o) {
    const eng::Settings& s = eng::Settings::Global();
    eng::WindowOptions w;
    w.state.width = s.GetInt("window.width", w.state.width);
    w.state.height = s.GetInt("window.height", w.state.height);
    // A size the player set is kept as given; the default and a remembered one fit the display.
    w.fitToDisplay = !s.Has("window.width") && !s.Has("window.height");
    if (RemembersWindow(o))
        if (auto remembered = eng::WindowState::Load(StatePath(o))) {
            w.state = *remembered;
            w.fitToDisplay = true;
        }
    // The settings screen's window mode, once the player has set it, wins over the
    // remembered pose; --fullscreen wins over both.
    eng::DesktopSettings desktop = eng::DesktopSettings::Current();
    if (s.Has("window.fullscreen")) w.state.fullscreen = desktop.fullscreen;
    if (o.fullscreen) w.state.fullscreen = true;
    desktop.fullscreen = w.state.fullscreen;
    eng::DesktopSettings::Replace(desktop);
    w.vsync = desktop.vsync;
    w.pauseOnFocusLoss = desktop.pauseOnFocusLoss;
    w.hidden = s.GetBool("window.hidden", false);
    w.figurePicturePixels = s.GetFloat("window.figure_picture_pixels", w.figurePicturePixels);
    w.gamepadMappings = s.GetString("input.gamepad_mappings", GamepadMappingsPath(o));
    return std::make_unique<eng::FrontEndOpening>(engine, w, eng::render::FontPaths::Choice::FromSettings(s));
}

int RunWindowed(eng::Engine& engine, eng::FrontEndOpening& opening, const WindowedOptions& o,
                std::unique_ptr<eng::FrontEnd>& front) {
    // Before the start-up scene is built: its text is laid out in the window's fonts,
    // for the size asked for until the window is there.
    opening.InstallFontMetrics();
    if (auto* in = engine.GetSystem<eng::InputSystem>()) in->SetScreenSize(opening.askedWidth(), opening.askedHeight());
    AddPauseKeyToLevels(engine);
    engine.LoadSceneNow(kStartupScene);
    if (o.stress > 0) StartStressLevel(engine, o.stress);
    if (o.started) o.started();
    eng::FrontEndRun run;
    run.frames = o.frames;
    run.seconds = o.seconds;
    run.fixedFrameTime = o.frameTime;
    run.screenshot = o.screenshot;
    run.screenshotFolder = eng::Settings::Global().DataDir() + "/screenshots";
    run.afterTick = o.afterTick;
    // Screenshots, scripts and bounded runs keep their frames as they were: each one drawn.
    if (o.frameTime <= 0.0f && o.frames < 0) run.lastTick = opening.TickWhileOpening(engine);
    try {
        front = opening.Finish();
    } catch (...) {
        engine.Quit();  // a start-up scene may already be running
        throw;
    }
    if (engine.quitRequested()) return 0;
    int rc = front->Run(run);
    if (RemembersWindow(o)) front->window().CurrentState().Save(StatePath(o));
    return rc;
}

}  // namespace app
