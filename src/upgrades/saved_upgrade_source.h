#pragma once
// How an upgradable value reaches the permanent upgrades bought between runs. The
// registry of bought levels implements this and installs a locator of its live
// instance; until one is installed (or while it finds none), nothing counts as
// bought and every value keeps its configured starting value.
#include <functional>

#include "upgrades/effect_area.h"

class SavedUpgradeSource {
public:
    virtual ~SavedUpgradeSource() = default;
    // `value` changed by the effects of every bought level whose area equals `area`
    // exactly; `value` unchanged when nothing is bought.
    virtual float GetSavedUpgradedValue(EffectArea area, float value) const = 0;

    // Finds the live source each time it is asked; nullptr means none.
    using Locator = std::function<const SavedUpgradeSource*()>;
    static void SetLocator(Locator locator);
    // The located source, or one with nothing bought.
    static const SavedUpgradeSource& Current();
};

// The source with nothing bought.
class NoSavedUpgrades final : public SavedUpgradeSource {
public:
    float GetSavedUpgradedValue(EffectArea, float value) const override { return value; }
};
