#pragma once
// A boss that throws projectiles at the hero at intervals while the hero is within
// reach; the throw's damage lands 0.7 s after the attack trigger whether or not the
// projectile hits. Its death drops one item and wins the level.
#include <vector>

#include "enemies/enemy.h"
#include "enemies/item_reg.h"
#include "platform/core/task.h"

class StateManager;

class ThrowEnemy : public Enemy {
public:
    static constexpr float kThrowDelay = 0.7f;
    static constexpr float kAimHeight = 4.0f;  // above the hero, for a lobbed throw

    float attackRange = 12.0f;
    float attackDamage = 10.0f;  // per throw
    float attackCooldown = 3.0f;
    float attackTimer = 0.0f;
    bool playerInRange = false;
    std::vector<ItemReg> items;  // drop table
    eng::Template projectile;    // must carry a rigid body
    float throwForce = 10.0f;
    eng::WeakRef<eng::Object> throwPoint;  // where projectiles leave (the boss itself when unset)
    eng::WeakRef<StateManager> stateManager;

    void Update() override;
    void Death() override;

protected:
    void FirstActivation() override;

private:
    eng::Task<> Throw();
};
