/*
 * Holds one replaceable locator in a function-local static, created on first use, and asks it
 * again on every Current call, falling back to a source that changes nothing.
 */
#include "upgrades/saved_upgrade_source.h"

#include <utility>

namespace {

SavedUpgradeSource::Locator& LocatorSlot() {
    static SavedUpgradeSource::Locator locator;
    return locator;
}

}  // namespace

void SavedUpgradeSource::SetLocator(Locator locator) { LocatorSlot() = std::move(locator); }

const SavedUpgradeSource& SavedUpgradeSource::Current() {
    static const NoSavedUpgrades nothingBought;
    if (const Locator& find = LocatorSlot())
        if (const SavedUpgradeSource* source = find()) return *source;
    return nothingBought;
}
