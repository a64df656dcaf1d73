#pragma once
// Puts enemies round the hero while a wave runs, at the current wave's rate, each kind
// by weighted pick (a kind may come as a group: a pack from one side or a ring); in the boss wave it places the level's boss once and stops. Keeps
// everything it placed (Enemies), through which the run kills them at a wave's end,
// stops them when the hero dies and lets them go after a revive. When the level's
// boss template has no Boss behaviour, the spawner declares the win once nothing it
// placed is live.
#include <string>
#include <unordered_map>
#include <vector>

#include "enemies/enemy_reg.h"
#include "run/run_neighbours.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/weak_ref.h"

class EnemySpawner : public eng::Behaviour, public RunSpawner {
public:
    static constexpr float kBossRemovalCheckInterval = 0.6f;
    // A side pack never spreads wider than this either side of its point (radians).
    static constexpr float kGroupMaxHalfArc = 0.7f;

    // The level's kinds, in order; set by the level loader.
    std::vector<EnemyReg> enemyRegistry;
    // The level's boss: a plain clone, not pooled; set by the level loader.
    eng::Template bossEnemy;
    bool isNonBossBoss = false;
    // The hero: spawns are centred on it.
    eng::WeakRef<eng::Object> player;
    float spawnRadius = 10.0f;
    float nextSpawnTime = 0.0f;
    bool spawning = true;
    bool checkForBossRemoval = false;
    bool EnemyDebugMode = false;
    // Everything placed, each object once, in the order of its first placement: a pooled
    // enemy that comes out again keeps its first place (the order deaths at a wave's end
    // take). Entries may be parked (inactive) or gone; gone ones are dropped now and
    // then, so the list is as long as the pool and the live clones, not the run.
    std::vector<eng::WeakRef<eng::Object>> Enemies;
    // Lists `object` (see Enemies) unless it is listed already.
    void Track(eng::Object& object);

    // Death on each live entry, in list order (the end of a regular wave).
    void KillAllEnemies() override;
    // followPlayer off on every entry's Enemy except chests (the hero lost).
    void StopAllEnemies() override;
    // followPlayer on again on the same entries (after a revive).
    void ActiveEnemies() override;

    // One regular spawn: a kind by weighted pick, its group placed by its formation.
    // Nothing for an empty registry.
    void SpawnEnemy();
    // Where the members of one group go: one spawn position for a single enemy; for a
    // side pack, bunched round one point of the ring and a little beyond it; for a
    // ring, evenly round the whole ring.
    std::vector<eng::Vector3> GroupPositions(int count, SpawnFormation formation) const;
    // The boss clone at a spawn position.
    void SpawnBoss();
    // The win for a boss without a Boss behaviour: nothing live is left.
    void CheckForBossRemoval();
    // Whether bossEnemy carries a Boss behaviour, asked without building it.
    bool BossTemplateHasBoss() const;

    // A point on the ring of spawnRadius round the hero, at the hero's height.
    eng::Vector3 SpawnPosition() const;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // Where each listed object is in Enemies (a gone entry's address may come back as
    // another object: the entry itself says whether it is still that one).
    std::unordered_map<const eng::Object*, size_t> listed_;
    // Gone entries are dropped when the list reaches this length.
    size_t compactAt_ = 256;
    bool stopped_ = false;  // the clear-check won: no more per-frame work
};
