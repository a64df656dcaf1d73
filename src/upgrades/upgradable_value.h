#pragma once
// One of the hero's modifiable numbers during a run: a configured starting value,
// changed by the permanent upgrades (Reset) and then by the picked cards (AddValue).
// The order of effects is part of the result, since percentages compound.
#include "upgrades/effect.h"
#include "upgrades/effect_area.h"
#include "upgrades/saved_upgrade_source.h"

struct UpgradableValue {
    float value = 0.0f;       // configured starting value
    float baseValue = 0.0f;   // value after the permanent upgrades, set by Reset
    EffectArea DataType = EffectArea::None;  // the area(s) this value answers to
    float finalValue = 0.0f;  // baseValue after the picked cards: the number the run uses

    // baseValue = finalValue = `value` changed by the bought permanent upgrades whose
    // area equals DataType exactly.
    void Reset();
    void Reset(const SavedUpgradeSource& upgrades);
    // finalValue = effect.GetValue(finalValue). The caller checks the area first.
    void AddValue(const Effect& effect);
    float Get() const { return finalValue; }
    // True when `effectArea` is not None and each of its flags is set in DataType.
    bool CheckEffectArea(EffectArea effectArea) const;
};
