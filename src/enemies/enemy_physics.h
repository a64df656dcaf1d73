#pragma once
// The collision matrix the enemies' world needs, set by the level scene (and tests).
namespace eng {
class Engine;
}

// Enemies are planar walkers: no contact with the ground, and none with the hero,
// whom they reach by their own distance tests (a charge ends 0.71 from the hero's
// centre, closer than two bodies could touch). Pickups are not shoved about by
// enemies.
void ConfigureEnemyPhysics(eng::Engine& engine);
