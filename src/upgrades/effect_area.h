#pragma once
// The areas of the hero's upgradable numbers, as bit flags: a value may answer to
// several areas. No member has the value 1; 65536 and 524288 are unused.
#include <cstdint>

enum class EffectArea : int32_t {
    None = 0,
    Damage = 2,
    Luck = 4,
    Speed = 8,
    FireSpeed = 16,
    HPRestore = 32,
    Armor = 64,
    Shield = 128,
    ShieldProtectionAtOnce = 256,
    ShieldRegainDelay = 512,
    PickupRange = 1024,
    BoostSpeed = 2048,
    BoostSpeedRechargeTime = 4096,
    BoostSpeedTime = 8192,
    CritDamage = 16384,
    CritChance = 32768,
    HP = 131072,
    ShieldRegainFactor = 262144,
    Range = 1048576,
};

constexpr EffectArea operator|(EffectArea a, EffectArea b) {
    return static_cast<EffectArea>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr EffectArea operator&(EffectArea a, EffectArea b) {
    return static_cast<EffectArea>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
