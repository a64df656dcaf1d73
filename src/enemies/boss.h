#pragma once
// A boss that walks at the hero and, at intervals while the hero is within reach,
// stands still to summon minions round itself, one every spawnRate seconds, into its
// spawner's list. Each summoning starts with a slam: a telegraph of strikeRadius round
// the boss fills over windUp seconds (enemies/telegraph), then AttackPlayer hits a
// hero still inside it. Its death drops one item and wins the level, whatever minions
// live.
#include <cstdint>
#include <vector>

#include "enemies/enemy.h"
#include "enemies/enemy_reg.h"
#include "enemies/item_reg.h"
#include "platform/core/task.h"

class EnemySpawner;
class StateManager;

class Boss : public Enemy {
public:
    float attackRange = 15.0f;     // distance at which the summoning starts
    float attackDamage = 20.0f;    // of AttackPlayer
    float windUp = 1.0f;           // seconds from a summoning's start to its slam
    float strikeRadius = 3.5f;     // the slam's reach round the boss, world units
    float attackCooldown = 8.0f;   // seconds between summonings
    float attackTimer = 0.0f;      // seconds since the last summoning ended
    std::vector<ItemReg> items;    // drop table
    std::vector<EnemyReg> enemyRegistry;  // minion kinds and weights
    float spawnRadius = 10.0f;     // minions' distance from the boss
    float spawnRate = 1.0f;        // seconds between two minions of one summoning
    int32_t enemyAmount = 3;       // minions per summoning
    bool spawning = false;         // summoning
    int32_t enemyRemainToSpawn = 0;
    eng::WeakRef<eng::Object> spawnEffect;  // shown while summoning
    eng::WeakRef<EnemySpawner> spawner;     // the spawner that placed the boss
    eng::WeakRef<StateManager> stateManager;

    void Update() override;
    // One minion by weighted pick on the ring round the boss; always counts one down.
    void SpawnEnemy();
    // Damages the hero by attackDamage (for animation events).
    void AttackPlayer();
    void Death() override;

protected:
    void FirstActivation() override;

private:
    eng::Task<> Slam();
};
