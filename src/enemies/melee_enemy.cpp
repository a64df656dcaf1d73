/*
 * Distance to the hero drives a timer, and a due strike is dealt through StateManager.
 */
#include "enemies/melee_enemy.h"

#include "run/state_manager.h"

bool AttackTimerDue(float& timer, bool inRange, float cooldown, float frameTime, bool mayFire) {
    if (!inRange) {
        timer = 0.0f;
        return false;
    }
    timer += frameTime;
    if (timer >= cooldown && mayFire) {
        // The excess is dropped: with a cooldown of 1.0 and frames of 0.4, the strike comes at 1.2
        // and counting restarts from 0.
        timer = 0.0f;
        return true;
    }
    return false;
}

void MeleeEnemy::Update() {
    if (!HasPlayer()) return;
    playerInRange = eng::Vector3::Distance(transform().position(), PlayerPosition()) <= attackRange;
    if (AttackTimerDue(attackTimer, playerInRange, attackCooldown, eng::Time::deltaTime()))
        if (StateManager* run = StateManager::Instance()) run->TakeDamage(attackDamage, kind);
}
