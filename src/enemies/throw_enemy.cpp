/*
 * Runs a boss that attacks from a distance. Update measures the range to the hero, steps the
 * attack timer and starts the Throw coroutine when an attack is due. Throw waits, launches the
 * projectile and then applies the damage through the state manager.
 */
#include "enemies/throw_enemy.h"

#include "enemies/boss_common.h"
#include "platform/physics/rigidbody.h"
#include "platform/presentation/animator.h"
#include "enemies/melee_enemy.h"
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
    // Without a state manager the run counts as not running.
    const bool running = run && run->gameIsRunning;
    if (AttackTimerDue(attackTimer, playerInRange, attackCooldown, eng::Time::deltaTime(), running))
        StartRoutine(Throw());
    if (eng::Animator* a = modelAnimator.get()) a->SetBool("Running", !playerInRange);
}

eng::Task<> ThrowEnemy::Throw() {
    if (eng::Animator* a = modelAnimator.get()) a->SetTrigger("Attack");
    co_await eng::WaitForSeconds{kThrowDelay};
    // Positions are read after the wait, so the throw starts from the point's present place and
    // aims at the hero's present one.
    const eng::Object* point = throwPoint.get();
    const eng::Vector3 from = point ? point->transform().position() : transform().position();
    const eng::Quaternion rotation = point ? point->transform().rotation() : transform().rotation();
    const eng::Vector3 player = PlayerPosition();
    const eng::Vector3 direction = (player + eng::Vector3(0.0f, kAimHeight, 0.0f) - from).Normalized();
    if (projectile.build) {
        eng::Object& thrown = engine().Instantiate(projectile, from, rotation);
        thrown.transform().LookAt(player);
        if (auto* body = thrown.GetComponent<eng::Rigidbody>())
            body->AddForce(direction * throwForce, eng::ForceMode::Impulse);
    }
    // Outside the projectile branch, so the damage does not depend on a template being set.
    if (StateManager* run = stateManager.get()) run->TakeDamage(attackDamage);
}

void ThrowEnemy::Death() {
    if (!BeginDeath()) return;
    boss::DropOneItem(*this, items);
    boss::FinishBossDeath(*this);
}
