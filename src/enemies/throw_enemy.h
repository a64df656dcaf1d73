#pragma once
// A boss that throws projectiles at the hero at intervals while the hero is within
// reach. Each throw is telegraphed: at the attack trigger a disc of strikeRadius marks
// the ground where the hero stands and fills over windUp seconds (enemies/telegraph);
// then the projectile is lobbed at that spot and the damage lands if the hero is still
// inside the disc, whether or not the projectile reaches him. A hero who steps out
// in time takes nothing. Its death drops one item and wins the level.
#include <vector>

#include "enemies/enemy.h"
#include "enemies/item_reg.h"
#include "platform/core/task.h"

class StateManager;

class ThrowEnemy : public Enemy {
public:
    static constexpr float kDefaultWindUp = 1.0f;
    static constexpr float kDefaultStrikeRadius = 2.5f;
    static constexpr float kAimHeight = 4.0f;  // above the hero, for a lobbed throw

    float attackRange = 12.0f;
    float attackDamage = 10.0f;  // per throw
    float attackCooldown = 3.0f;
    float attackTimer = 0.0f;
    bool playerInRange = false;
    std::vector<ItemReg> items;  // drop table
    eng::Template projectile;    // must carry a rigid body
    float throwForce = 10.0f;
    float windUp = kDefaultWindUp;              // seconds from the attack trigger to the strike
    float strikeRadius = kDefaultStrikeRadius;  // world units round the marked spot
    eng::WeakRef<eng::Object> throwPoint;  // where projectiles leave (the boss itself when unset)
    eng::WeakRef<StateManager> stateManager;

    void Update() override;
    void Death() override;

protected:
    void FirstActivation() override;

private:
    eng::Task<> Throw();
};
