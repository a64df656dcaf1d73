#pragma once
// `tarnwick ui`: starts the headless game, waits for the menu, pushes the given
// toasts, runs a while and prints the tree dump of every canvas: what the screen
// would show, for checking layouts without a window.
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "tools/command.h"

namespace tools {

struct UIDumpOptions {
    std::vector<std::string> toasts;
    double afterSeconds = 1.5;  // run this long after the pushes
    float frameTime = 1.0f / 60.0f;
};

// Runs on an engine whose scenes are registered and whose start-up scene is loaded.
// Prints the dump to stdout; 1 when the menu never loaded or has no toast system.
int RunUIDump(eng::Engine& engine, const UIDumpOptions& options);

class UICommand : public Command {
public:
    CLI::App* Add(CLI::App& cli) override;
    int Run(const CommandContext& context) override;

private:
    UIDumpOptions options_;
};

}  // namespace tools
