#pragma once
// `tarnwick replay FILE --watch [--speed X] [--from SECONDS]`: the replay played in
// the window (watch/watch_window.h). A replay of another version or other design
// data is not played (exit 1, saying which); a damaged one is refused as `replay`
// refuses it (exit 2). Both before a window opens.
#include <iosfwd>
#include <string>

#include "tools/command.h"

namespace tools {

// Adds --watch and its options to the replay subcommand.
void AddWatchOptions(CLI::App& replay);
// --watch was given.
bool WatchRequested();
int RunWatch(const std::string& path, const CommandContext& context, std::ostream& out, std::ostream& err);

}  // namespace tools
