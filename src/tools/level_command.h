#pragma once
// `tarnwick level [N] [--endless] --script FILE [--events FILE.jsonl]`: plays the
// level scene headless at the fixed frame time, driven by a script of timed inputs
// (tools/level_script.h), and writes the game event log. With `--menu` the game
// starts as a launch does (start-up, then the menu) and the script goes on from
// there: its clicks start a level (the menu's controls, the resume offer).
//
// Exit status: 0 when the script's `until` condition was reached; 2 for a bad
// script or option (a level N outside the event month's days too); 3 when the safety limit (--max-seconds of the run's clock)
// ended the run first; 1 for any other failure (a click on an element that is not
// there, a store that cannot be opened).
#include <iosfwd>
#include <string>

#include "headless/level_run.h"
#include "tools/command.h"

namespace tools {

class LevelCommand : public Command {
public:
    CLI::App* Add(CLI::App& cli) override;
    int Run(const CommandContext& context) override;

private:
    // As given; Run checks them.
    std::string level_ = "1";
    headless::LevelRunOptions options_;
};

// The runner with the script of `options` (and, with options.record, its recorder).
int RunLevel(const headless::LevelRunOptions& options, const headless::LevelRunContext& context, std::ostream& out,
             std::ostream& err);

}  // namespace tools
