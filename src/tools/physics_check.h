#pragma once
// `tarnwick physics`: drops balls onto a ground box in a headless world and reports
// where they came to rest and what they touched, to check the physics by eye.
#include <ostream>

#include "tools/command.h"

namespace tools {

struct PhysicsCheckOptions {
    int balls = 5;
    float seconds = 3.0f;
};

// Returns the process exit code (0 when every ball came to rest on the ground).
int RunPhysicsCheck(const PhysicsCheckOptions& options, std::ostream& out);

class PhysicsCommand : public Command {
public:
    CLI::App* Add(CLI::App& cli) override;
    int Run(const CommandContext& context) override;

private:
    PhysicsCheckOptions options_;
};

}  // namespace tools
