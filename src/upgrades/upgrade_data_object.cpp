/*
 * Looks up an upgrade's levels and gathers their effects, turning 1-based level numbers into
 * positions in Levels and bringing out-of-range numbers into the list.
 */
#include "upgrades/upgrade_data_object.h"

#include <algorithm>
#include <cstdint>

const UpgradeLevel& UpgradeDataObject::GetLevelData(int Level) const {
    if (Levels.empty()) throw LevelIndexError("UpgradeDataObject '" + title + "' has no levels");
    // In 64 bits: Level - 1 overflows for the lowest int (a corrupt stored level).
    const int64_t last = static_cast<int64_t>(Levels.size()) - 1;
    // With 3 levels, Level 5 becomes index 4 and is clamped to 2, while Level 0 becomes -1 and is
    // clamped to 0.
    return Levels[static_cast<size_t>(std::clamp(static_cast<int64_t>(Level) - 1, int64_t{0}, last))];
}

std::vector<Effect> UpgradeDataObject::GetAllEffectsTillLevel(int Level) const {
    std::vector<Effect> out;
    // Negative levels become 0 before the cast; cast directly, -1 would turn into a huge count.
    const size_t count = std::min(Levels.size(), static_cast<size_t>(std::max(Level, 0)));
    for (size_t i = 0; i < count; ++i) out.insert(out.end(), Levels[i].effects.begin(), Levels[i].effects.end());
    return out;
}

std::vector<Effect> UpgradeDataObject::GetCertainEffectsTillLevel(int Level, EffectArea effectArea) const {
    std::vector<Effect> out = GetAllEffectsTillLevel(Level);
    std::erase_if(out, [effectArea](const Effect& e) { return e.effectArea != effectArea; });
    return out;
}
