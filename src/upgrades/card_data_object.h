#pragma once
// The design data of one in-run upgrade card. Only the levels' effects matter for cards.
#include <string>
#include <vector>

#include "upgrades/upgrade_level.h"

struct CardDataObject {
    std::string title;
    std::vector<UpgradeLevel> upgradeLevels;  // level 1 first

    // The first `level` levels in order: all when `level` exceeds the list, none at 0 or less.
    std::vector<UpgradeLevel> GetLevelsData(int level) const;
};
