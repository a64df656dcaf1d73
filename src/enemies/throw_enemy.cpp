/*
 * Drives a boss that attacks on a timer and settles each hit by where the player stands, not by
 * the projectile. Update measures the distance and starts Throw, a coroutine that marks a spot,
 * waits, launches and then deals damage. The state manager fetched at activation supplies the
 * running flag for the timer and takes the damage.
 */
#include "enemies/throw_enemy.h"

#include "enemies/boss_common.h"
#include "enemies/explosive_items.h"
#include "enemies/telegraph.h"
#include "platform/physics/rigidbody.h"
#include "platform/presentation/animator.h"
#include "enemies/melee_enemy.h"
#include "run/game_event_log.h"
#include "run/state_manager.h"

void ThrowEnemy::FirstActivation() {
    stateManager = StateManager::Instance();
    Enemy::FirstActivation();
    ShowHealthBar();
}

void ThrowEnemy::Update() {
    if (!HasPlayer()) return;
    playerInRange = eng::Vector3::Distance(transform().position(), PlayerPosition()) <= attackRange;
    const StateManager* run = stateManager.get();
    const bool running = run && run->gameIsRunning;
    if (AttackTimerDue(attackTimer, playerInRange, attackCooldown, eng::Time::deltaTime(), running))
        StartRoutine(Throw());
    if (eng::Animator* a = modelAnimator.get()) a->SetBool("Running", !playerInRange);
}

eng::Task<> ThrowEnemy::Throw() {
    if (eng::Animator* a = modelAnimator.get()) a->SetTrigger("Attack");
    // The spot is taken now, where the hero stands as the wind-up starts: the disc
    // tells him where not to be when it is full.
    const eng::Vector3 spot = PlayerPosition();
    Telegraph::Create(engine(), spot, strikeRadius, windUp);
    GameEventLog::Emit("boss_windup", {{"kind", kind}, {"seconds", windUp}, {"radius", strikeRadius}});
    // The game moves on during this wait, so the throw point, player and state manager are looked
    // up again afterwards; only spot is kept.
    co_await eng::WaitForSeconds{windUp};
    const eng::Object* point = throwPoint.get();
    const eng::Vector3 from = point ? point->transform().position() : transform().position();
    const eng::Quaternion rotation = point ? point->transform().rotation() : transform().rotation();
    // With the spot 8 units away at height 0 and the throw from height 2, the offset rises 4 - 2 =
    // 2, a climb of 1 in 4. Normalizing leaves the impulse's size to throwForce alone.
    const eng::Vector3 direction = (spot + eng::Vector3(0.0f, kAimHeight, 0.0f) - from).Normalized();
    if (projectile.build) {
        eng::Object& thrown = engine().Instantiate(projectile, from, rotation);
        thrown.transform().LookAt(spot);
        if (auto* item = thrown.GetComponent<ExplosiveItems>()) item->source = kind;
        if (auto* body = thrown.GetComponent<eng::Rigidbody>())
            body->AddForce(direction * throwForce, eng::ForceMode::Impulse);
    }
    // Tests the stored spot, so no reference to the telegraph is needed.
    const bool hit = HasPlayer() && Telegraph::Covers(spot, strikeRadius, PlayerPosition());
    GameEventLog::Emit("boss_strike", {{"kind", kind}, {"hit", hit}});
    if (!hit) co_return;
    if (StateManager* run = stateManager.get()) run->TakeDamage(attackDamage, kind);
}

void ThrowEnemy::Death() {
    if (!BeginDeath()) return;
    boss::DropOneItem(*this, items);
    boss::FinishBossDeath(*this);
}
