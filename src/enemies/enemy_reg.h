#pragma once
// One enemy kind of a level (or of a boss's minions) and its weight in the weighted
// pick. Level definitions hold arrays of these.
#include <string>

struct EnemyReg {
    // The object pool id of this kind.
    std::string poolObjectId;
    // Relative weight, 0 or more.
    float chance = 0.0f;
};
