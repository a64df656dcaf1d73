#pragma once
// Charges at double speed once the hero has been within reach for the cooldown, and
// blows itself up on reaching the hero (no coin, no kill). Shot down during the
// charge it dies as any enemy and comes back from the pool with its normal values.
#include "enemies/enemy.h"

class JumpEnemy : public Enemy {
public:
    static constexpr float kContactDistance = 0.71f;
    static constexpr float kChargeStopDistance = 0.1f;

    float attackRange = 4.0f;
    float attackDamage = 15.0f;
    float attackCooldown = 0.5f;
    float attackTimer = 0.0f;
    bool playerInRange = false;
    bool attacking = false;  // charging

    void Update() override;
    // Clears the charge.
    void Additionaldeath() override;
};
