#pragma once
// The run's values shared by every level (data/run.json): coins per pickup value,
// the shield's segments, the hero's base pickup radius, and the starting value of every upgradable value, by the
// run's field names. What differs per level (the wave table, the starting hit
// points and shield, the character level and its progress per coin, the gems per
// wave) is the level's definition. Every field is required; a bad file names the
// file and the field.
#include <array>
#include <string>
#include <string_view>

class StateManager;

struct RunTuning {
    // The upgradable values in the order of the run's list for the card manager.
    static constexpr std::array<std::string_view, 17> kValueNames{
        "MaxHP",      "HPRestore",   "Armor",      "MaxShield",        "MaxShieldProtectionAtOnce",
        "ShieldRegainFactor", "ShieldRegainDelay", "PickupRange", "Damage", "AttackSpeed",
        "CritDamage", "CritChance",  "Speed",      "BoostSpeedAmount", "BoostSpeedTime",
        "BoostSpeedRechargeTime", "Range"};

    int CoinMultiplier = 100;
    int ShieldPartCount = 3;  // at least 1
    // World units of the hero's pickup sphere before PickupRange (at least 0.1).
    float PickupRadius = 2.5f;
    std::array<float, kValueNames.size()> values{100, 1, 0, 30, 10, 2, 3, 0, 0, 0, 10, 5, 5, 4, 2, 8, 0};

    float& Value(std::string_view name);
    float Value(std::string_view name) const;

    // Sets the run's fields (each upgradable value's value, baseValue and finalValue).
    void ApplyTo(StateManager& run) const;

    // Throws eng::DesignDataError naming the file and the field: missing or unknown
    // fields, a value of the wrong kind, a negative CoinMultiplier, ShieldPartCount
    // below 1, a PickupRadius below 0.1.
    static RunTuning Load(const std::string& path = DefaultPath());
    static std::string DefaultPath();  // <assets>/run.json
};
