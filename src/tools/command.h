#pragma once
// One subcommand of the executable: Add puts it on the command line, Run carries it
// out when it was chosen. main.cpp keeps the table of them and dispatches.
#include <functional>
#include <string>

namespace CLI {
class App;
}
namespace eng {
class Engine;
}

namespace tools {

// What the game-wide options give a command.
struct CommandContext {
    float frameTime = 1.0f / 60.0f;
    long long seed = -1;  // -1: not given
    bool quiet = false;
    // The window's options, for a command that opens one (replay --watch).
    std::string configFile;  // the settings file named (the window's pose lives beside it)
    bool fullscreen = false;
    int frames = -1;
    double seconds = -1.0;
    bool frameTimeGiven = false;
    std::string screenshot;
    bool headless = false;
};

class Command {
public:
    virtual ~Command() = default;
    // Adds the subcommand to `cli`; the returned one tells whether it was chosen.
    virtual CLI::App* Add(CLI::App& cli) = 0;
    // The exit status.
    virtual int Run(const CommandContext& context) = 0;
};

// The log as the game keeps it: in its file, and on the terminal unless quiet.
void OpenLog(const CommandContext& context);

// The headless game for the commands that look at it: seeded (1 unless given),
// scenes and ads registered, the start-up scene loaded; `run` gets the engine.
int RunInHeadlessGame(const CommandContext& context, const std::function<int(eng::Engine&)>& run);

}  // namespace tools
