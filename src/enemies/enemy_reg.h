#pragma once
// One enemy kind of a level (or of a boss's minions) and its weight in the weighted
// pick. Level definitions hold arrays of these.
#include <string>

// How the enemies of one regular spawn are placed round the hero.
enum class SpawnFormation {
    Side,  // bunched on one point of the ring, a pack coming from one side
    Ring,  // spread evenly round the whole ring, closing in from every side
};

struct EnemyReg {
    // The object pool id of this kind.
    std::string poolObjectId;
    // Relative weight, 0 or more.
    float chance = 0.0f;
    // How many come with one spawn of this kind (swarms come as groups).
    int group = 1;
    SpawnFormation formation = SpawnFormation::Side;
};
