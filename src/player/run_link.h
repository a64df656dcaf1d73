#pragma once
// The few questions the hero and the guns ask the run, in one place: the upgraded
// speed, range, fire interval, pickup radius and damage, and the run's coins. Without a run in the scene (tools,
// tests of one piece) the raw values stand and nothing can be paid for.
#include <cstdint>

#include "platform/core/vector3.h"

namespace run_link {

struct DamageRoll {
    float damage = 0.0f;
    bool critical = false;
    // What the run's modifiers put into `damage`: the damage upgrades' share and a
    // critical hit's extra (the rest is the gun's own, with its spread).
    float upgradeBonus = 0.0f;
    float criticalBonus = 0.0f;
};

bool HasRun();
// The hero's speed this frame; `fallback` without a run.
float FinalPlayerSpeed(float fallback);
float FinalGunRange(float rawRange);
// A gun's interval between volleys shortened by the run's attack speed.
float FinalFireInterval(float rawInterval);
// The radius inside which pickups fly to the hero; `baseRadius` without a run.
float FinalPickupRadius(float baseRadius);
// Rolls one bullet's damage (and its critical hit) and shows the floating number at
// `at`.
DamageRoll FinalEnemyDamage(float bulletDamage, eng::Vector3 at);
bool Purchasable(int32_t price);
void DecreaseCoin(int32_t amount);
// The run is in play (not won, not lost).
bool GameIsRunning();

}  // namespace run_link

