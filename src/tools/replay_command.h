#pragma once
// `tarnwick replay FILE`: plays a replay written by `tarnwick level --record` or
// `tarnwick sim --record` again and compares its digests frame by frame, every few
// seconds and at the end.
//
// Exit status: 0 when the replay matched its recording to the end; 1 when it parted
// (the first frame where it did is printed); 2 for a file that is no readable replay.
// A replay recorded by another version or with other design data says so first.
#include <iosfwd>
#include <optional>
#include <string>

#include "headless/level_run.h"
#include "sim/replay.h"
#include "tools/command.h"

namespace tools {

class ReplayCommand : public Command {
public:
    CLI::App* Add(CLI::App& cli) override;
    int Run(const CommandContext& context) override;
};

// Reads a replay file for any of the replay modes; a file that is no readable replay
// is told on `err` ("tarnwick replay: ...") and gives nothing (exit status 2).
std::optional<sim::Replay> LoadReplayOrTell(const std::string& path, std::ostream& err);

// The replay itself, for tests and the command.
int RunReplay(const std::string& path, const headless::LevelRunContext& context, std::ostream& out, std::ostream& err);

}  // namespace tools
