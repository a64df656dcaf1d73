#pragma once
// The level scene's values of the run (data/run.json): the in-run character level
// and its progress per coin, the gems per wave, the hero's starting hit points and
// shield, and the starting value of every upgradable value, by the run's field names.
// Every field is required; a bad file names the file and the field.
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

    int CurrentLevel = 1;                      // at least 1: the progress divides by it
    float LevelProgressGainInPercent = 20.0f;
    float LevelProgressDifficulty = 1.0f;      // above 0: the progress divides by it
    int RewardGemAmounts = 5;
    int CoinMultiplier = 100;
    int ShieldPartCount = 3;                   // at least 1
    float HP = 100.0f;                         // 0 .. MaxHP
    float Shield = 30.0f;                      // 0 .. MaxShield
    std::array<float, kValueNames.size()> values{100, 1, 0, 30, 10, 2, 3, 0, 0, 0, 10, 5, 5, 4, 2, 8, 0};

    float& Value(std::string_view name);
    float Value(std::string_view name) const;

    // Sets the run's fields (each upgradable value's value, baseValue and finalValue).
    void ApplyTo(StateManager& run) const;

    // Throws eng::DesignDataError naming the file and the field: missing or unknown fields,
    // a value of the wrong kind, CurrentLevel below 1, a LevelProgressDifficulty that is
    // not above 0, ShieldPartCount below 1, or a starting HP or Shield outside 0 .. max.
    static RunTuning Load(const std::string& path = DefaultPath());
    static std::string DefaultPath();  // <assets>/run.json
};
