/*
 * Runs a timer that instantiates a randomly drawn template and keeps a weak reference to the
 * clone. Start draws the first due time; Update spawns once it has passed, then draws the next.
 */
#include "enemies/simple_spawner.h"

#include "enemies/enemy.h"
#include "platform/core/random.h"

void SimpleSpawner::Start() { DrawNextSpawnTime(); }

void SimpleSpawner::DrawNextSpawnTime() {
    nextSpawnTime = eng::Time::time() + eng::Random::Range(spawnInterval, maxSpawnInterval);
}

void SimpleSpawner::Update() {
    if (eng::Time::time() < nextSpawnTime || enemyTemplates.empty()) return;
    const int index = eng::Random::Range(0, static_cast<int>(enemyTemplates.size()));
    eng::Object& clone = engine().Instantiate(enemyTemplates[static_cast<size_t>(index)], transform().position(),
                                              eng::Quaternion::identity());
    Enemies.emplace_back(clone);
    DrawNextSpawnTime();
}

void SimpleSpawner::KillAllEnemies() {
    for (size_t i = 0; i < Enemies.size(); ++i) {
        eng::Object* o = Enemies[i].get();
        // References stay in the list after their clone has gone, so those are skipped here.
        if (!o || o->isPendingRemoval()) continue;
        if (Enemy* e = o->GetComponent<Enemy>()) e->Death();
    }
}
