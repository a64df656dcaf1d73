#pragma once
// Reading the design data of permanent upgrades and in-run cards from the JSON
// files under the design data folder ("upgrades.json", "cards.json"). Fields carry
// the records' own names; enumerations are given by member name, and an effect area
// by one name, a list of names (combined) or its number.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/design_data.h"
#include "upgrades/card_data_object.h"
#include "upgrades/upgrade_data_object.h"

// Unreadable or malformed design data; the message names the file, entry and field.
using DesignDataError = eng::DesignDataError;

class UpgradeDataFiles {
public:
    static std::string UpgradesPath();  // <assets>/upgrades.json
    static std::string CardsPath();     // <assets>/cards.json

    // Throw DesignDataError on a missing file, bad JSON, an unknown member name, a
    // field of the wrong kind, or an upgrade without levels.
    static std::vector<UpgradeDataObject> LoadUpgrades(const std::string& path = UpgradesPath());
    static std::vector<CardDataObject> LoadCards(const std::string& path = CardsPath());
};
