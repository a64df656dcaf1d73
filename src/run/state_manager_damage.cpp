// The damage a bullet does to an enemy: the critical roll and the upgrades.
#include "run/state_manager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>

#include "audio/sfx_service.h"
#include "persistence/storage_service.h"
#include "persistence/string_extensions.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "run/game_event_log.h"
#include "run/state_manager_stored.h"

using namespace state_manager_detail;

// [SECTION] Damage roll

float StateManager::RollEnemyDamage(float bulletDamage, float r, int k, bool& critical) const {
    // The test includes equality, so a chance of 100 makes every roll critical, r = 1 included.
    critical = r <= CritChance.finalValue / 100.0f;
    // Damage is a percentage on top of the bullet's own value, and the spread is added after it,
    // unscaled: Damage 20, bullet 50 and k = -3 give 10 + 50 - 3 = 57.
    float damage = (Damage.finalValue * bulletDamage) / 100.0f + bulletDamage + static_cast<float>(k);
    // Added last, so the Damage percentage does not raise it: 57 with a CritDamage of 30 becomes
    // 87.
    if (critical) damage += CritDamage.finalValue;
    return damage;
}

float StateManager::GetFinalEnemyDamage(float bulletDamage, eng::Vector3 enemyLocation) {
    float r = eng::Random::value();
    int k = eng::Random::Range(-5, 5);  // -5 to 4
    bool critical = false;
    float damage = RollEnemyDamage(bulletDamage, r, k, critical);
    WithNeighbour<RunHitText>([&](RunHitText& h) {
        h.HitUI(enemyLocation, static_cast<int>(std::floor(damage)), critical);
    });
    // The caller gets the unrounded value; only the number shown is floored, so 57.6 shows as 57.
    return damage;
}
