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

namespace CLI {
class App;
}

namespace tools {

// A --profile file: a JSON object of stored values by key text (texts, whole
// numbers, numbers, true/false), answered as the entries' stored texts. Throws
// std::runtime_error naming the file.
std::map<std::string, std::string> LoadSimProfile(const std::string& path);

struct LevelRunContext;

class SimCommand {
public:
    // Adds the subcommand to `cli`; Parsed() tells whether it was chosen.
    static SimCommand& Add(CLI::App& cli);
    bool Parsed() const;
    int Run(const LevelRunContext& context) const;

private:
    CLI::App* sub_ = nullptr;
};

}  // namespace tools
