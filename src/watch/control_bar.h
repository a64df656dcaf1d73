#pragma once
// The replay watch's control bar, built with the game's widgets in the controls'
// own engine (never the run's): the situation and the time, what the marks are, the
// timeline with the marks and the playhead, and the buttons (the mark before,
// play/pause, the mark after, the five speeds). What the viewer asks for, by the
// pointer or the keys, is gathered in WatchRequests and applied to the watch once a
// frame.
//
// The bar lies along the window's bottom edge in units of a square 900 x 900
// reference (Canvas Expand), so its 882-unit row of buttons fits any window.
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "watch/replay_watch.h"

namespace eng {
class InputSystem;
}

namespace watch {

// What the viewer asked for during one frame.
struct WatchRequests {
    bool toggle = false, previous = false, next = false, start = false, close = false;
    int speed = -1;       // an index into ReplayWatch::kSpeeds
    int speedStep = 0;    // -1 slower, +1 faster
    long long seek = -1;  // a frame
};

class ControlBar {
public:
    // Builds the bar in `controls`; its buttons and the timeline write into `requests`.
    ControlBar(eng::Engine& controls, WatchRequests& requests);

    // The bar's height in window pixels (the run is drawn above it).
    float heightPixels() const;
    // Puts the run's marks on the timeline (once they are read).
    void SetMarks(const std::vector<WatchMark>& marks, long long finalFrame, float frameTime);
    // Shows the watch as it is now: the played part, the playhead, the texts, the
    // play button's word and the chosen speed.
    void Show(const ReplayWatch& watch);

private:
    std::string Situation(const ReplayWatch& watch, long long frame, bool ended) const;
    void OnTimelineClick();

    eng::Engine& engine_;
    WatchRequests& requests_;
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

// The keys of the watch: Space, Left, Right, Home, Escape, Up, Down, 1 to 5.
void ReadKeys(const eng::InputSystem& input, WatchRequests& requests);
// Plays, pauses, changes the speed and jumps as asked (jumps wait for the marks).
void ApplyRequests(ReplayWatch& watch, const WatchRequests& requests);

}  // namespace watch
