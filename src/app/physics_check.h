#pragma once
// `tarnwick physics`: drops balls onto a ground box in a headless world and reports
// where they came to rest and what they touched, to check the physics by eye.
#include <ostream>

namespace app {

struct PhysicsCheckOptions {
    int balls = 5;
    float seconds = 3.0f;
};

// Returns the process exit code (0 when every ball came to rest on the ground).
int RunPhysicsCheck(const PhysicsCheckOptions& options, std::ostream& out);

}  // namespace app
