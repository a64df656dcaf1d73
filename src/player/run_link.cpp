/*
 * Looks the run up afresh on every call and keeps no state of its own, so a run that appears or
 * goes between two calls is noticed. FinalEnemyDamage does more than ask: it draws random numbers
 * and reports the hit for display.
 */
#include "player/run_link.h"

#include <cmath>

#include "platform/core/random.h"
#include "run/run_neighbours.h"
#include "run/state_manager.h"

namespace run_link {

bool HasRun() { return StateManager::Instance() != nullptr; }

float FinalPlayerSpeed(float fallback) {
    const StateManager* run = StateManager::Instance();
    return run ? run->GetFinalPlayerSpeed() : fallback;
}

float FinalGunRange(float rawRange) {
    const StateManager* run = StateManager::Instance();
    return run ? run->GetFinalGunRange(rawRange) : rawRange;
}

float FinalFireInterval(float rawInterval) {
    const StateManager* run = StateManager::Instance();
    return run ? run->GetFinalFireInterval(rawInterval) : rawInterval;
}

float FinalPickupRadius(float baseRadius) {
    const StateManager* run = StateManager::Instance();
    return run ? run->GetFinalPickupRadius(baseRadius) : baseRadius;
}

DamageRoll FinalEnemyDamage(float bulletDamage, eng::Vector3 at) {
    StateManager* run = StateManager::Instance();
    // No random number is drawn and no hit text is sent on this path; both bonuses stay 0.
    if (!run) return {bulletDamage, false};
    // The run's own roll with the same two draws in the same order as
    // StateManager::GetFinalEnemyDamage, kept here because the event log also needs
    // to know whether the hit was critical.
    const float r = eng::Random::value();
    const int k = eng::Random::Range(-5, 5);
    DamageRoll roll;
    roll.damage = run->RollEnemyDamage(bulletDamage, r, k, roll.critical);
    // Damage is a percentage here: a finalValue of 20 on a 10-damage bullet gives 2. Both bonuses
    // describe the roll and are not added to it.
    roll.upgradeBonus = (run->Damage.finalValue * bulletDamage) / 100.0f;
    roll.criticalBonus = roll.critical ? run->CritDamage.finalValue : 0.0f;
    // The text gets whole damage, 12.9 as 12, while the returned roll keeps the fraction.
    WithNeighbour<RunHitText>([&](RunHitText& h) { h.HitUI(at, static_cast<int>(std::floor(roll.damage)), roll.critical); });
    return roll;
}

bool Purchasable(int32_t price) {
    const StateManager* run = StateManager::Instance();
    return run && run->Purchasable(price);
}

void DecreaseCoin(int32_t amount) {
    if (StateManager* run = StateManager::Instance()) run->DecreaseCoin(amount);
}

bool GameIsRunning() {
    const StateManager* run = StateManager::Instance();
    // No run counts as running, whereas for Purchasable it means no.
    return !run || run->gameIsRunning;
}

}  // namespace run_link
