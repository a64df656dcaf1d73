/*
 * Rebuilds a value from its configured start, then folds card effects into finalValue one at a
 * time; Reset must come first.
 */
#include "upgrades/upgradable_value.h"

void UpgradableValue::Reset() { Reset(SavedUpgradeSource::Current()); }

void UpgradableValue::Reset(const SavedUpgradeSource& upgrades) {
    baseValue = upgrades.GetSavedUpgradedValue(DataType, value);
    finalValue = baseValue;
}

void UpgradableValue::AddValue(const Effect& effect) { finalValue = effect.GetValue(finalValue); }

bool UpgradableValue::CheckEffectArea(EffectArea effectArea) const {
    // Every requested flag must be present: a value for Damage | Luck (6) answers to Damage (2),
    // since 6 & 2 is 2. None needs its own test because 0 & anything equals 0.
    return effectArea != EffectArea::None && (effectArea & DataType) == effectArea;
}
