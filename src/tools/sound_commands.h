#pragma once
// The `tarnwick sounds` tools: write every sound of the table to WAV files, or play
// one through the sound device.
#include <ostream>
#include <string>

#include "tools/command.h"

namespace sound_commands {

// Writes NAME.wav for every effect of the table into `dir` (created if missing). An
// effect with several clips gets them one after another, a short silence apart.
// Returns the process exit code.
int Export(const std::string& dir, std::ostream& out, std::ostream& err);

// Plays the named effect through the sound service on the real output and waits
// until it has played out; a looping effect plays for `loopSeconds` (<= 0: twice
// its length). Exit code 2 when there is no such sound or no sound device.
int Play(const std::string& name, float loopSeconds, std::ostream& out, std::ostream& err);

}  // namespace sound_commands

namespace tools {

class SoundsCommand : public Command {
public:
    CLI::App* Add(CLI::App& cli) override;
    int Run(const CommandContext& context) override;

private:
    std::string exportDir_;
    std::string play_;
    float seconds_ = 0.0f;
};

}  // namespace tools
