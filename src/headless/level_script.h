#pragma once
// The level runner's script: timed inputs and run actions, and the condition that
// ends the run. One statement per line; blank lines and lines starting with '#'
// are ignored.
//
//   at T joystick X Y      hold the joystick at (X, Y), each in -1..1
//   at T release           let go of the joystick (the pointer)
//   at T click NAME        click the active UI element named NAME
//   at T pause | resume    the run's pause and resume
//   at T dump-ui FILE      write the UI tree dump as it is then
//   at T next-wave         the between-waves continue control
//   at T coin N | gem N    a coin / gem pickup of value N (N >= 1)
//   at T damage X          a hit of X on the hero (X >= 0)
//   at T take-card         the level-up card choice is made
//   at T boost             the boost button
//   at T revive | decline-revive   the revive offer is taken / declined
//   at T boss-killed       the boss dies (the run is won)
//   at T app-pause | app-resume    the app goes to the background / comes back
//   at T quit              the app quits (as closing the window does); the run ends
//   until win | lose | seconds S | quit
//
// T and S are seconds of the run's clock (unscaled, so it goes on while the game
// is paused). Exactly one `until` line is required.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A malformed script; the message names the file and the line.
class LevelScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LevelScriptAction {
    enum class Kind {
        Joystick, Release, Click, Pause, Resume, DumpUI, NextWave, Coin, Gem, Damage, TakeCard, Boost,
        Revive, DeclineRevive, BossKilled, AppPause, AppResume, Quit,
    };
    double at = 0.0;
    Kind kind = Kind::Release;
    float x = 0.0f, y = 0.0f;  // joystick value; damage in x
    int amount = 0;            // coin, gem
    std::string text;          // click name, dump file
    int line = 0;
    std::string source;        // the line as written, for messages
};

struct LevelScript {
    enum class Until { Win, Lose, Seconds, Quit };
    std::vector<LevelScriptAction> actions;  // by time, then by line
    Until until = Until::Seconds;
    double untilSeconds = 0.0;

    // Throws LevelScriptError "FILE:LINE: message" for the first bad line; nothing
    // of a bad script is kept.
    static LevelScript Parse(std::string_view text, const std::string& fileName);
    static LevelScript Load(const std::string& path);
};
