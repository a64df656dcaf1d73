/*
 * Works out damage per second and prices from the shared gun data, and turns one gun level into a
 * volley of pooled bullets. The run's modifiers enter only in GunFireFunc, so the price and DPS
 * figures are the plain design values. Price lookups go through GetGunByLevel, whose clamping lets
 * callers pass a level beyond either end.
 */
#include "player/gun_data.h"

#include <algorithm>

#include "audio/sfx_service.h"
#include "enemies/object_pool.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "player/bullet.h"
#include "player/run_link.h"

// [SECTION] GunLevelDataObject

float GunLevelDataObject::GetFireInterval() const { return 1.0f / FireRateFrequency; }

// Counts one bullet per volley: 4 volleys per second at 10 damage give 40, however many fire
// directions the level has.
float GunLevelDataObject::GetGunDPS() const { return FireRateFrequency * Damage; }

void GunLevelDataObject::PlaySound(SFXService& sfx) const { sfx.Play(SoundTrackName); }

int GunLevelDataObject::GunFireFunc(ObjectPool& pool, eng::Transform& target, eng::Vector3 GunMuzzlePosition) const {
    const eng::Object& targetObject = target.gameObject();
    const auto* targetCollider = targetObject.GetComponent<eng::Collider>();
    // The middle of the collider's bounds is preferred, since the transform's position can lie
    // elsewhere on the body.
    const eng::Vector3 aimAt = targetCollider ? targetCollider->bounds().center : target.position();
    int fired = 0;
    for (const FireDirection& direction : FireDirections) {
        eng::Object& bullet = pool.GetPoolObject(BulletPoolObjId, GunMuzzlePosition, eng::Quaternion::identity());
        bullet.transform().LookAt(aimAt);
        // LookAt has to come first, because the spread is worked out from the forward vector it
        // leaves behind.
        bullet.transform().SetForward(direction.CalculateFinalForward(bullet.transform().forward()));
        if (auto* b = bullet.GetComponent<Bullet>()) {
            const run_link::DamageRoll roll = run_link::FinalEnemyDamage(Damage, target.position());
            b->critical = roll.critical;
            b->gun = gunName.empty() ? name : gunName;
            b->upgradeBonus = roll.upgradeBonus;
            b->criticalBonus = roll.criticalBonus;
            b->Fire(GunMuzzlePosition, run_link::FinalGunRange(Range), BulletSpeed, roll.damage);
            ++fired;
        }
    }
    return fired;
}

// [SECTION] GunDataObject

GunLevelRef GunDataObject::GetGunByLevel(int level) const {
    if (GunLevels.empty()) return nullptr;
    const int last = static_cast<int>(GunLevels.size()) - 1;
    // With three levels, 7 answers level 2 and -1 answers level 0. Without the empty check above,
    // last would be -1 and clamp would get a low bound above its high one.
    return GunLevels[static_cast<size_t>(std::clamp(level, 0, last))];
}

int32_t GunDataObject::GetGunLevelPrice(int level) const {
    GunLevelRef l = GetGunByLevel(level);
    return l ? l->price : 0;
}

int32_t GunDataObject::GetUpgradeCost(int currentLevel) const {
    // At the last level the clamp answers the last level's own price.
    return GetGunLevelPrice(currentLevel >= GetMaxLevel() ? currentLevel : currentLevel + 1);
}

int32_t GunDataObject::GetGunInitialPrice() const { return GetGunLevelPrice(0); }

float GunDataObject::GetGunInitialDPS() const {
    GunLevelRef l = GetGunByLevel(0);
    return l ? l->GetGunDPS() : 0.0f;
}

bool GunDataObject::CheckGunLevelExists(const GunLevelDataObject* level) const {
    return level && std::any_of(GunLevels.begin(), GunLevels.end(), [&](const GunLevelRef& l) { return l.get() == level; });
}

// -1 for a gun without levels.
int GunDataObject::GetMaxLevel() const { return static_cast<int>(GunLevels.size()) - 1; }

std::string GunDataObject::ToString() const {
    return "Name: " + name + " Gun Levels Count: " + std::to_string(GunLevels.size());
}
