#pragma once
// Which design data files the game checks before it starts. Each content loader
// adds one line to RegisterDesignDataChecks (eng::DesignData::AddCheck); the game
// refuses to start while any check fails.
#include <ostream>

namespace app {

void RegisterDesignDataChecks();

// Registers and runs every check; writes each failure to `err`. True when all pass.
// Throws eng::DataFolderError when there is no data folder at all.
bool CheckDesignData(std::ostream& err);

}  // namespace app
