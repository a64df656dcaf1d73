/*
 * Each frame this reads the run's state and either spawns a group from the pool on a timer or, in
 * the boss wave, places one boss and switches spawning off. What it places passes through Track
 * into Enemies, and the kill, stop and resume loops reach enemies through that list alone. The
 * list holds weak references, so an entry may be live, parked or gone, and each loop checks for
 * that. A boss template without Boss also starts a repeating check that wins the run once no entry
 * is live.
 */
#include "enemies/enemy_spawner.h"

#include <algorithm>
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
    // The reference gives null once the object is gone, so that test comes before the two calls on
    // it.
    const eng::Object* o = entry.get();
    return o && !o->isPendingRemoval() && o->activeInHierarchy();
}

}  // namespace

void EnemySpawner::Awake() {
    RunNeighbour<RunSpawner>::Register(*this);
    if (!player) player = combat::Hero();
}

// Makes the first spawn due at once: Update compares with >=, so no full interval passes first.
void EnemySpawner::Start() { nextSpawnTime = eng::Time::time(); }

void EnemySpawner::Update() {
    if (stopped_) return;
    const StateManager* run = StateManager::Instance();
    if (!run) return;
    if (run->IsBossWave) {
        // `spawning` acts as a one-shot latch here: it is cleared below in this same Update, so
        // the next frame of the boss wave does not place a second boss.
        if (spawning) SpawnBoss();
        // Scheduled after SpawnBoss because the first check has no delay: the boss must already be
        // listed, or the check would find nothing live and win. The flag keeps later frames from
        // starting a second timer.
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
        // Counted from now, not from the missed due time, so a slow frame causes no burst. Due at
        // 2.0, run at 2.1 with SpawnRate 0.5, the next spawn is at 2.6.
        nextSpawnTime = now + run->CurrentWaveData().SpawnRate;
    }
}

eng::Vector3 EnemySpawner::SpawnPosition() const {
    const float theta = eng::Random::Range(0.0f, kTwoPi);
    const eng::Object* hero = player ? player.get() : combat::Hero();
    const eng::Vector3 centre = hero ? hero->transform().position() : transform().position();
    return centre + eng::Vector3(std::cos(theta) * spawnRadius, 0.0f, std::sin(theta) * spawnRadius);
}

void EnemySpawner::Track(eng::Object& object) {
    // The stored index counts only if that entry still refers to this object; a reused address or
    // a stale index fails the test and the object is listed anew.
    if (auto it = listed_.find(&object);
        it != listed_.end() && it->second < Enemies.size() && Enemies[it->second].get() == &object)
        return;
    if (Enemies.size() >= compactAt_) {
        // A long run places many thousands; the pool holds a few hundred of them. The
        // gone ones never come back, and dropping them keeps the others' order.
        std::erase_if(Enemies, [](const eng::WeakRef<eng::Object>& e) { return !e.get(); });
        // Erasing shifts the entries, so the stored indexes are rebuilt before the new object is
        // added.
        listed_.clear();
        for (size_t i = 0; i < Enemies.size(); ++i) listed_[Enemies[i].get()] = i;
        // Twice the survivors, at least 256: 200 left gives 400, 100 left gives 256. The full pass
        // therefore stays rare as the list grows.
        compactAt_ = std::max<size_t>(256, Enemies.size() * 2);
    }
    listed_[&object] = Enemies.size();
    Enemies.emplace_back(object);
}

void EnemySpawner::SpawnEnemy() {
    auto pick = WeightedPick(std::span<const EnemyReg>(enemyRegistry));
    if (!pick) return;
    ObjectPool* pool = ObjectPool::Instance();
    if (!pool) return;
    const EnemyReg& reg = enemyRegistry[*pick];
    for (const eng::Vector3& at : GroupPositions(reg.group, reg.formation)) {
        eng::Object& spawned = pool->GetPoolObject(reg.poolObjectId, at, eng::Quaternion::identity());
        Track(spawned);
        if (EnemyDebugMode)
            if (Enemy* e = spawned.GetComponent<Enemy>()) e->DebugMode = true;
        GameEventLog::Emit("enemy_spawned", {{"kind", reg.poolObjectId}});
    }
}

// A side pack of 8 at radius 10 gets a half arc of 0.4, which is 8 m of ring; a pack of 20 would
// need 1.0 and is held at 0.7. A count of 1 or less still gives one position.
std::vector<eng::Vector3> EnemySpawner::GroupPositions(int count, SpawnFormation formation) const {
    if (count <= 1) return {SpawnPosition()};
    const eng::Object* hero = player ? player.get() : combat::Hero();
    const eng::Vector3 centre = hero ? hero->transform().position() : transform().position();
    std::vector<eng::Vector3> out;
    out.reserve(static_cast<size_t>(count));
    const float theta = eng::Random::Range(0.0f, kTwoPi);
    if (formation == SpawnFormation::Ring) {
        // Evenly round the hero: no gap to walk out through.
        for (int i = 0; i < count; ++i) {
            const float a = theta + kTwoPi * static_cast<float>(i) / static_cast<float>(count);
            out.push_back(centre + eng::Vector3(std::cos(a) * spawnRadius, 0.0f, std::sin(a) * spawnRadius));
        }
        return out;
    }
    // A pack from one side: about a metre of ring per member, a few metres deep, so the
    // members do not start inside each other.
    const float halfArc = std::min(kGroupMaxHalfArc, 0.5f * static_cast<float>(count) / spawnRadius);
    const float depth = 1.0f + 0.1f * static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        const float a = theta + eng::Random::Range(-halfArc, halfArc);
        const float r = spawnRadius + eng::Random::Range(0.0f, depth);
        out.push_back(centre + eng::Vector3(std::cos(a) * r, 0.0f, std::sin(a) * r));
    }
    return out;
}

void EnemySpawner::SpawnBoss() {
    if (!bossEnemy.build) return;
    eng::Object& boss = engine().Instantiate(bossEnemy, SpawnPosition(), eng::Quaternion::identity());
    if (Boss* b = boss.GetComponent<Boss>()) b->spawner = this;
    Track(boss);
    GameEventLog::Emit("boss_spawned", {{"kind", bossEnemy.name}});
}

bool EnemySpawner::BossTemplateHasBoss() const { return bossEnemy.Carries<Boss>(); }

void EnemySpawner::CheckForBossRemoval() {
    for (const auto& entry : Enemies)
        if (IsLiveEntry(entry)) return;
    spawning = false;
    if (StateManager* run = StateManager::Instance()) run->Win();
    stopped_ = true;
}

// The size is read again on each turn, so live enemies appended by a death are killed in the same
// call. Chests are not skipped here, unlike in the stop and resume loops.
void EnemySpawner::KillAllEnemies() {
    // Indexes, not iterators: a death may append (a boss's last minion, a chest's drop).
    for (size_t i = 0; i < Enemies.size(); ++i) {
        if (!IsLiveEntry(Enemies[i])) continue;
        if (Enemy* e = Enemies[i]->GetComponent<Enemy>()) e->DeathFrom("wave_end");
    }
}

// There is no live test, so parked enemies get the flag as well; ActiveEnemies walks the same
// entries to undo it.
void EnemySpawner::StopAllEnemies() {
    for (const auto& entry : Enemies) {
        eng::Object* o = entry.get();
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
