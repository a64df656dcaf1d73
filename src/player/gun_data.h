#pragma once
// The design data of the guns: one GunDataObject per gun model with its upgrade
// levels (GunLevelDataObject, level 0 first). Loaded once from data/guns.json and
// shared, never changed afterwards: identity matters (the loadout asks whether a
// hand holds "this very level"), so levels are compared by address and always held
// through shared pointers to const.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/vector3.h"
#include "player/fire_direction.h"

class ObjectPool;
class SFXService;
namespace eng {
class Transform;
}

class GunLevelDataObject;
class GunDataObject;
using GunLevelRef = std::shared_ptr<const GunLevelDataObject>;
using GunRef = std::shared_ptr<const GunDataObject>;

// [SECTION] GunLevelDataObject

class GunLevelDataObject {
public:
    std::string name;
    // The name of the gun this level belongs to (set by the loader), for logs and events.
    std::string gunName;
    // This level's index in its gun's levels (set by the loader).
    int32_t levelIndex = 0;
    // Sprite shown in the shop and in the in-run slot pictures.
    std::string art;
    // The gun model held in the hand; its first child carries the muzzle flash.
    eng::Template modelTemplate;
    // Coins to buy the gun (level 0) or to upgrade to this level.
    int32_t price = 0;
    // Sound effect played per shot.
    std::string SoundTrackName;
    // One bullet's damage before the run's modifiers.
    float Damage = 0.0f;
    // Flight distance before the run's modifiers, world units.
    float Range = 0.0f;
    // Volleys per second; always > 0 (the loader refuses anything else).
    float FireRateFrequency = 1.0f;
    // One bullet per entry, in order.
    std::vector<FireDirection> FireDirections;
    // Object pool id of the bullet.
    std::string BulletPoolObjId;
    // World units per second.
    float BulletSpeed = 0.0f;

    // Seconds between volleys: 1 / FireRateFrequency.
    float GetFireInterval() const;
    float GetGunDPS() const;
    // Plays SoundTrackName (an unknown name plays nothing).
    void PlaySound(SFXService& sfx) const;
    // Fires one volley at `target` from `GunMuzzlePosition`: one pooled bullet per
    // fire direction, range and damage through the run's modifiers (each bullet rolls
    // its own damage). Answers how many bullets were fired. Throws UnknownPoolIdError
    // for an unregistered bullet id.
    int GunFireFunc(ObjectPool& pool, eng::Transform& target, eng::Vector3 GunMuzzlePosition) const;
};

// [SECTION] GunDataObject

class GunDataObject {
public:
    std::string name;
    // Level 0 first; the loader refuses a gun without levels.
    std::vector<GunLevelRef> GunLevels;

    // The level at `level` clamped to [0, count - 1]; nullptr only when there are none.
    GunLevelRef GetGunByLevel(int level) const;
    int32_t GetGunLevelPrice(int level) const;
    // Price of the next level; at the last level its own price.
    int32_t GetUpgradeCost(int currentLevel) const;
    int32_t GetGunInitialPrice() const;
    float GetGunInitialDPS() const;
    // Whether `level` is one of this gun's own level objects (by identity).
    bool CheckGunLevelExists(const GunLevelDataObject* level) const;
    int GetMaxLevel() const;
    // "Name: {0} Gun Levels Count: {1}"
    std::string ToString() const;
};
