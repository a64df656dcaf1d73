/*
 * Update has two phases, split by attacking: first it runs the attack timer while the hero is in
 * reach, then it only watches for contact. Contact deals the damage and ends in DestroyEnemy.
 */
#include "enemies/jump_enemy.h"

#include "enemies/combat_helpers.h"
#include "enemies/melee_enemy.h"
#include "platform/presentation/animator.h"
#include "run/state_manager.h"

void JumpEnemy::Update() {
    if (!HasPlayer() || !IsLive()) return;
    const float distance = eng::Vector3::Distance(transform().position(), PlayerPosition());
    if (!attacking) {
        playerInRange = distance <= attackRange;
        if (AttackTimerDue(attackTimer, playerInRange, attackCooldown, eng::Time::deltaTime())) {
            attacking = true;
            movementVars.stopDistance = kChargeStopDistance;
            // Multiplies the current speed, so it must run once per charge; attacking keeps later
            // frames out. A speed of 3 becomes 6.
            movementVars.speed *= 2.0f;
            if (eng::Animator* a = modelAnimator.get()) a->SetTrigger("Attack");
        }
        return;
    }
    if (distance < kContactDistance) {
        if (StateManager* run = StateManager::Instance()) run->TakeDamage(attackDamage, kind);
        combat::SpawnEffect("Hit", transform().position() + eng::Vector3::up(), eng::Quaternion::identity(),
                            gameObject().name());
        combat::PlaySound("EnemyExplosion");
        DestroyEnemy();
    }
}

void JumpEnemy::Additionaldeath() { attacking = false; }
