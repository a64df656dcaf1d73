#pragma once
// Hurts the hero at intervals while within reach; walks as the base does.
#include "enemies/enemy.h"

class MeleeEnemy : public Enemy {
public:
    float attackRange = 1.5f;     // reach, centre to centre
    float attackDamage = 10.0f;   // per hit
    float attackCooldown = 1.0f;  // seconds in reach between hits
    float attackTimer = 0.0f;     // seconds accumulated in reach
    bool playerInRange = false;   // the last reach test

    void Update() override;
};

// The reach test and attack timer shared by the kinds that strike at intervals: the
// first strike comes `cooldown` seconds after the hero enters reach, and leaving
// reach starts the count again. True when the strike is due this frame (the timer
// is then back at 0). With `mayFire` false a due strike waits, the timer growing.
bool AttackTimerDue(float& timer, bool inRange, float cooldown, float frameTime, bool mayFire = true);
