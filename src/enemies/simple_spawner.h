#pragma once
// Drops random enemy templates at its own position on a random timer, apart from the
// run (test scenes, decorations). Its enemies are plain clones, removed when they die.
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/weak_ref.h"

class SimpleSpawner : public eng::Behaviour {
public:
    std::vector<eng::Template> enemyTemplates;  // chosen uniformly
    float spawnInterval = 1.0f;     // lower bound of the delay between spawns, seconds
    float maxSpawnInterval = 3.0f;  // upper bound
    float nextSpawnTime = 0.0f;
    std::vector<eng::WeakRef<eng::Object>> Enemies;

    void Start() override;
    void Update() override;
    // Death on every clone that is still there.
    void KillAllEnemies();

private:
    void DrawNextSpawnTime();
};
