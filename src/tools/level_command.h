#pragma once
// `tarnwick level [N] [--endless] --script FILE [--events FILE.jsonl]`: plays the
// level scene headless at the fixed frame time, driven by a script of timed inputs
// (tools/level_script.h), and writes the game event log. With `--menu` the game
// starts as a launch does (start-up, then the menu) and the script goes on from
// there: its clicks start a level (the menu's controls, the resume offer).
//
// Exit status: 0 when the script's `until` condition was reached; 2 for a bad
// script or option; 3 when the safety limit (--max-seconds of the run's clock)
// ended the run first; 1 for any other failure (a click on an element that is not
// there, a store that cannot be opened).
#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace tools {

struct LevelCommandOptions {
    int level = 1;
    bool endless = false;
    std::string script;
    std::string events;
    std::string levelFile;  // a wave table to play instead of the level's own
    double maxSeconds = 3600.0;
    bool network = false;  // the configured time and IP-trace hosts instead of a local stand-in
    bool menu = false;     // start in the menu (N and --endless are not used)
};

// What the game-wide options give the runner.
struct LevelRunContext {
    float frameTime = 1.0f / 60.0f;
    long long seed = -1;  // -1: 1
    bool quiet = false;
};

class LevelCommand {
public:
    // Adds the subcommand to `cli`; Parsed() tells whether it was chosen.
    static LevelCommand& Add(CLI::App& cli);
    bool Parsed() const;
    // The exit status for a command line that did not parse: 2 when it chose this
    // command (its documented status for a bad option), else `status` unchanged.
    static int BadOptionStatus(const LevelCommand& command, int status);
    int Run(const LevelRunContext& context) const;

    LevelCommandOptions options;

private:
    CLI::App* sub_ = nullptr;
};

// The runner itself, for tests and the command.
int RunLevel(const LevelCommandOptions& options, const LevelRunContext& context, std::ostream& out,
             std::ostream& err);

}  // namespace tools
