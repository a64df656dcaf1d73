#pragma once
// `tarnwick replay FILE`: plays a replay written by `tarnwick level --record` or
// `tarnwick sim --record` again and compares its digests frame by frame, every few
// seconds and at the end.
//
// Exit status: 0 when the replay matched its recording to the end; 1 when it parted
// (the first frame where it did is printed); 2 for a file that is no readable replay.
// A replay recorded by another version or with other design data says so first.
#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace tools {

struct LevelRunContext;

class ReplayCommand {
public:
    static ReplayCommand& Add(CLI::App& cli);
    bool Parsed() const;
    int Run(const LevelRunContext& context) const;

private:
    CLI::App* sub_ = nullptr;
};

// The replay itself, for tests and the command.
int RunReplay(const std::string& path, const LevelRunContext& context, std::ostream& out, std::ostream& err);

}  // namespace tools
