/*
 * Runs the boss's summoning cycle as a small state machine polled in Update. The `spawning` flag
 * marks a cycle in progress, and `enemyRemainToSpawn` links the two halves: the repeating
 * SpawnEnemy call lowers it, and Update ends the cycle once it reaches zero. The slam runs beside
 * this as its own routine, started with each cycle. Death stops the repeating call before it hands
 * over to the shared boss ending.
 */
#include "enemies/boss.h"

#include <cmath>
#include <exception>

#include "enemies/boss_common.h"
#include "enemies/enemy_spawner.h"
#include "enemies/telegraph.h"
#include "enemies/object_pool.h"
#include "enemies/weighted_pick.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/presentation/animator.h"
#include "run/game_event_log.h"
#include "run/state_manager.h"

void Boss::FirstActivation() {
    stateManager = StateManager::Instance();
    Enemy::FirstActivation();
    ShowHealthBar();
}

void Boss::Update() {
    const bool inReach =
        HasPlayer() && eng::Vector3::Distance(transform().position(), PlayerPosition()) <= attackRange;
    attackTimer += eng::Time::deltaTime();
    const StateManager* run = stateManager.get();
    // The timer keeps growing during a summoning, so `!spawning` is what prevents a second start.
    // With the defaults, minions come at about 0, 1 and 2 seconds, then the timer restarts from
    // zero, so summonings begin at least 10 seconds or so apart.
    if (attackTimer >= attackCooldown && inReach && !spawning && run && run->gameIsRunning) {
        followPlayer = false;
        spawning = true;
        enemyRemainToSpawn = enemyAmount;
        InvokeRepeating("SpawnEnemy", 0.0f, spawnRate, [this] { SpawnEnemy(); });
        if (eng::Object* fx = spawnEffect.get()) fx->SetActive(true);
        if (eng::Animator* a = modelAnimator.get()) a->SetBool("Spawn", true);
        StartRoutine(Slam());
    }
    // Reached by the count alone: a hero who walks out of reach does not cut a summoning short.
    if (enemyRemainToSpawn <= 0 && spawning) {
        CancelInvoke("SpawnEnemy");
        followPlayer = true;
        if (eng::Object* fx = spawnEffect.get()) fx->SetActive(false);
        if (eng::Animator* a = modelAnimator.get()) a->SetBool("Spawn", false);
        spawning = false;
        attackTimer = 0.0f;
    }
    if (eng::Animator* a = modelAnimator.get()) a->SetBool("Running", !inReach);
}

void Boss::SpawnEnemy() {
    // Counted down whatever happens, so a summoning always ends.
    enemyRemainToSpawn -= 1;
    // No pick means no minion for this turn, but the turn is already counted.
    auto pick = WeightedPick(std::span<const EnemyReg>(enemyRegistry));
    if (!pick) return;
    // An angle from the full circle, in radians: 0 with a radius of 10 puts the minion at +10 on
    // x, level with the boss.
    const float theta = eng::Random::Range(0.0f, 6.2831855f);
    const eng::Vector3 position =
        transform().position() + eng::Vector3(std::cos(theta) * spawnRadius, 0.0f, std::sin(theta) * spawnRadius);
    ObjectPool* pool = ObjectPool::Instance();
    if (!pool) return;
    const std::string& id = enemyRegistry[*pick].poolObjectId;
    eng::Object& minion = pool->GetPoolObject(id, position, eng::Quaternion::identity());
    if (EnemySpawner* s = spawner.get()) s->Track(minion);
    GameEventLog::Emit("enemy_spawned", {{"kind", id}});
}

eng::Task<> Boss::Slam() {
    // The boss stands still while it summons: the area is where it stands now.
    const eng::Vector3 centre = transform().position();
    Telegraph::Create(engine(), centre, strikeRadius, windUp);
    GameEventLog::Emit("boss_windup", {{"kind", kind}, {"seconds", windUp}, {"radius", strikeRadius}});
    co_await eng::WaitForSeconds{windUp};
    // The hero's position is read after the wait, against the centre saved before it, so leaving
    // the circle during the wind-up avoids the damage.
    const bool hit = HasPlayer() && Telegraph::Covers(centre, strikeRadius, PlayerPosition());
    GameEventLog::Emit("boss_strike", {{"kind", kind}, {"hit", hit}});
    if (hit) AttackPlayer();
}

void Boss::AttackPlayer() {
    if (StateManager* run = stateManager.get()) run->TakeDamage(attackDamage, kind);
}

void Boss::Death() {
    // When BeginDeath refuses, nothing below runs, so no item is dropped and no win is triggered
    // by that call.
    if (!BeginDeath()) return;
    CancelInvoke("SpawnEnemy");
    boss::DropOneItem(*this, items);
    boss::FinishBossDeath(*this);
}
