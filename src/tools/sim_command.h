#pragma once
// `tarnwick sim`: plays levels with an autoplay bot, many runs at once, and reports
// win rates, run lengths and the rest as a table, JSON, CSV and an HTML report;
// `--stress N` measures the step with N enemies chasing the hero. See docs/simulation.md
// ("Simulation, balance and replays").
//
// Exit status: 0 done; 2 for a bad option (nothing is run); 1 when a run failed
// (its message is in the results) or an output cannot be written.
#include <iosfwd>
#include <map>
#include <string>

#include "tools/command.h"

namespace tools {

// A --profile file: a JSON object of stored values by key text (texts, whole
// numbers, numbers, true/false), answered as the entries' stored texts. Throws
// std::runtime_error naming the file.
std::map<std::string, std::string> LoadSimProfile(const std::string& path);

class SimCommand : public Command {
public:
    CLI::App* Add(CLI::App& cli) override;
    int Run(const CommandContext& context) override;
};

}  // namespace tools
