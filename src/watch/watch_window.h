#pragma once
// `tarnwick replay FILE --watch`: a replay played in the window. The recorded run is
// drawn at the screen size it was recorded at, fitted above a control bar built with
// the game's own widgets: play and pause, the five speeds, the run's time, and a
// timeline with its waves, level-ups and hits marked; a click on the timeline (or on
// a mark) jumps there. Keys: Space plays and pauses, Left and Right jump to the mark
// before or after, 1 to 5 (or Down and Up) pick the speed, Home goes to the start,
// Escape closes the window.
//
// The window's input goes to the controls only; the run gets nothing but its
// recorded inputs, so it stays as recorded.
#include <iosfwd>
#include <string>

#include "app/windowed_game.h"
#include "sim/replay.h"

namespace watch {

struct WatchWindowOptions {
    app::WindowedOptions window;  // the size and pose; frames, seconds and screenshot bound the watch
    double speed = 1.0;           // the speed at the start (one of ReplayWatch::kSpeeds)
    double fromSeconds = 0.0;     // the moment of the run the watch starts at
};

// Opens the window and watches `replay` (recorded by this build on this data: the
// caller checks) until the window closes, Escape, or the bound of `options.window`
// (counted in frames shown while watching, never those spent reading the run or
// jumping). Prints how far the run matched its recording on `out`. Exit status: 0,
// 1 when the run parted from its recording or failed, or the screenshot was not written.
int RunWatchWindow(const sim::Replay& replay, const std::string& path, const WatchWindowOptions& options,
                   std::ostream& out, std::ostream& err);

}  // namespace watch
