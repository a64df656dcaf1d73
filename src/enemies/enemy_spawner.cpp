/*
 * Places enemies round the hero over time and keeps weak references to them, on which the mass
 * kill, stop and resume work. Update drives it from the run's state: in a regular wave a timer
 * takes one weighted kind at a time from the pool, and in the boss wave the boss is cloned once
 * and spawning ends. If the boss template carries no Boss, a repeating check declares the win
 * instead.
 */
#include "enemies/enemy_spawner.h"

#include <cmath>

#include "enemies/boss.h"
#include "enemies/combat_helpers.h"
#include "enemies/enemy.h"
#include "enemies/object_pool.h"
#include "enemies/weighted_pick.h"
#include "platform/core/random.h"
#include "run/game_event_log.h"
#include "run/state_manager.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// Listed, not destroyed, and active: out in the scene (not parked in the pool).
bool IsLiveEntry(const eng::WeakRef<eng::Object>& entry) {
    const eng::Object* o = entry.get();
    return o && !o->isPendingRemoval() && o->activeInHierarchy();
}

}  // namespace

void EnemySpawner::Awake() {
    RunNeighbour<RunSpawner>::Register(*this);
    if (!player) player = combat::Hero();
}

void EnemySpawner::Start() { nextSpawnTime = eng::Time::time(); }

void EnemySpawner::Update() {
    if (stopped_) return;
    const StateManager* run = StateManager::Instance();
    if (!run) return;
    // `spawning` and `checkForBossRemoval` act as latches, so the frames of a boss wave place one
    // boss and start one check. The boss is placed first, since the check has no initial delay and
    // could otherwise find nothing live and win at once.
    if (run->IsBossWave) {
        if (spawning) SpawnBoss();
        if (!checkForBossRemoval && !BossTemplateHasBoss()) {
            checkForBossRemoval = true;
            isNonBossBoss = true;
            InvokeRepeating("CheckForBossRemoval", 0.0f, kBossRemovalCheckInterval, [this] { CheckForBossRemoval(); });
        }
        spawning = false;
    }
    const float now = eng::Time::time();
    if (now >= nextSpawnTime && run->gameIsRunning && spawning) {
        SpawnEnemy();
        // SpawnRate is the seconds between spawns: at 0.5, a spawn at 10.2 makes the next one due
        // at 10.7. Counting from now, not from the missed due time, avoids a burst after a long
        // frame.
        nextSpawnTime = now + run->CurrentWaveData().SpawnRate;
    }
}

eng::Vector3 EnemySpawner::SpawnPosition() const {
    const float theta = eng::Random::Range(0.0f, kTwoPi);
    // If the weak reference is empty the hero is looked up again, and without a hero the ring is
    // centred on the spawner itself.
    const eng::Object* hero = player ? player.get() : combat::Hero();
    const eng::Vector3 centre = hero ? hero->transform().position() : transform().position();
    return centre + eng::Vector3(std::cos(theta) * spawnRadius, 0.0f, std::sin(theta) * spawnRadius);
}

void EnemySpawner::SpawnEnemy() {
    auto pick = WeightedPick(std::span<const EnemyReg>(enemyRegistry));
    if (!pick) return;
    ObjectPool* pool = ObjectPool::Instance();
    if (!pool) return;
    const std::string& id = enemyRegistry[*pick].poolObjectId;
    eng::Object& spawned = pool->GetPoolObject(id, SpawnPosition(), eng::Quaternion::identity());
    Enemies.emplace_back(spawned);
    if (EnemyDebugMode)
        if (Enemy* e = spawned.GetComponent<Enemy>()) e->DebugMode = true;
    GameEventLog::Emit("enemy_spawned", {{"kind", id}});
}

void EnemySpawner::SpawnBoss() {
    if (!bossEnemy.build) return;
    eng::Object& boss = engine().Instantiate(bossEnemy, SpawnPosition(), eng::Quaternion::identity());
    if (Boss* b = boss.GetComponent<Boss>()) b->spawner = this;
    Enemies.emplace_back(boss);
    GameEventLog::Emit("boss_spawned", {{"kind", bossEnemy.name}});
}

bool EnemySpawner::BossTemplateHasBoss() const { return bossEnemy.Carries<Boss>(); }

void EnemySpawner::CheckForBossRemoval() {
    // A live enemy left from an earlier wave holds back the win just as the boss does.
    for (const auto& entry : Enemies)
        if (IsLiveEntry(entry)) return;
    spawning = false;
    if (StateManager* run = StateManager::Instance()) run->Win();
    stopped_ = true;
}

void EnemySpawner::KillAllEnemies() {
    // Indexes, not iterators: a death may append (a boss's last minion, a chest's drop).
    for (size_t i = 0; i < Enemies.size(); ++i) {
        // size() is read again on each pass, so entries appended by a death are reached by this
        // same loop.
        if (!IsLiveEntry(Enemies[i])) continue;
        if (Enemy* e = Enemies[i]->GetComponent<Enemy>()) e->DeathFrom("wave_end");
    }
}

void EnemySpawner::StopAllEnemies() {
    for (const auto& entry : Enemies) {
        eng::Object* o = entry.get();
        // Parked entries are changed too, unlike in KillAllEnemies; the skip is for destroyed ones
        // and chests.
        if (!o || o->CompareTag("Chest")) continue;
        if (Enemy* e = o->GetComponent<Enemy>()) e->followPlayer = false;
    }
}

void EnemySpawner::ActiveEnemies() {
    for (const auto& entry : Enemies) {
        eng::Object* o = entry.get();
        if (!o || o->CompareTag("Chest")) continue;
        if (Enemy* e = o->GetComponent<Enemy>()) e->followPlayer = true;
    }
}
