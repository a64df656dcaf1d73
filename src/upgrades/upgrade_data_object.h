#pragma once
// The design data of one permanent upgrade. Level numbers are 1-based: level n is
// Levels[n - 1]; a level of 0 means nothing bought.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "upgrades/effect_area.h"
#include "upgrades/upgrade_level.h"

// A level asked of an empty level list.
class LevelIndexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct UpgradeDataObject {
    std::string title;
    std::string icon;  // the picture's asset name
    int32_t id = 0;    // identity in the stored upgrade levels
    std::vector<UpgradeLevel> Levels;

    // Level `Level`, clamped to the list (0 or less gives level 1, beyond the last gives
    // the last). Throws LevelIndexError when there are no levels.
    const UpgradeLevel& GetLevelData(int Level) const;
    // The effects of the first `Level` levels, level by level, each level's in order.
    std::vector<Effect> GetAllEffectsTillLevel(int Level) const;
    // The same, keeping only effects whose area equals `effectArea` exactly.
    std::vector<Effect> GetCertainEffectsTillLevel(int Level, EffectArea effectArea) const;
};
