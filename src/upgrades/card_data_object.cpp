/*
 * Cuts a card's upgrade list down to its first levels, returned as a copy.
 */
#include "upgrades/card_data_object.h"

#include <algorithm>

std::vector<UpgradeLevel> CardDataObject::GetLevelsData(int level) const {
    // Negative levels become 0 before the cast, which would otherwise turn them into huge counts
    // and select the whole list.
    const size_t count = std::min(upgradeLevels.size(), static_cast<size_t>(std::max(level, 0)));
    return {upgradeLevels.begin(), upgradeLevels.begin() + static_cast<std::ptrdiff_t>(count)};
}
