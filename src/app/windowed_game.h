#pragma once
// The game in its desktop window: opening it (before anything else, so that a
// machine without a display fails at once with a clear message), then the start-up
// scene and the frame loop, and the window's pose remembered for the next launch.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/window/front_end.h"

namespace app {

struct WindowedOptions {
    std::string settingsFile;  // the window's state lives beside it
    bool fullscreen = false;   // --fullscreen
    int frames = -1;           // --frames
    double seconds = -1.0;     // --seconds
    float frameTime = 0.0f;    // > 0: fixed frame time (with --screenshot or --frame-time)
    std::string screenshot;    // --screenshot FILE.png
    int stress = 0;            // --stress N: the level with N enemies instead of the menu
    // --script: after the start-up scene, and after each frame's tick (true: the
    // script's end, the run stops there).
    std::function<void()> started;
    std::function<bool()> afterTick;
};

// Begins opening the window for `engine` beside the main thread (RunWindowed
// throws eng::WindowError when there is no display).
std::unique_ptr<eng::FrontEndOpening> OpenWindow(eng::Engine& engine, const WindowedOptions& options);

// Loads the start-up scene and runs frames until the window closes or the game quits;
// returns the exit code. A run that measures its own frame times and has no frame
// bound starts the game while the window is still opening: the start-up scene's
// schedule (the menu's load, the time fetch, the cover) counts from the launch, not
// from the window. `front` keeps the front end (alive until the engine has quit).
int RunWindowed(eng::Engine& engine, eng::FrontEndOpening& opening, const WindowedOptions& options,
                std::unique_ptr<eng::FrontEnd>& front);

}  // namespace app
