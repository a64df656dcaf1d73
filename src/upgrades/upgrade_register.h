#pragma once
// One permanent upgrade in the registry of bought levels: its design data and how
// many of its levels the player has bought (0: none). A purchase pays the level
// being bought, in that level's own currency, and stores the balance and the new
// level in one storage group.
#include <cstdint>
#include <stdexcept>

#include "persistence/storage_common_keys.h"
#include "upgrades/upgrade_data_object.h"

class StorageService;
class UpgradeManager;

// A purchase whose currency has no stored entry ("Storage Registry <key> not exist").
class StorageRegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct UpgradeRegister {
    int32_t id = 0;  // equals Data.id
    UpgradeDataObject Data;
    int currentLevel = 0;  // levels bought; 0 = none

    bool IsPurchased() const { return currentLevel > 0; }
    bool IsFirstLevel() const { return currentLevel == 1; }
    // The data has levels and not all of them are bought.
    bool IsNextLevelAvailable() const;
    // Where the next level's price is paid from: RewardAd when that level is priced in
    // advertisements, else Currency. (Fully upgraded: the last level's currency.)
    StorageCommonKeyType GetStorageKey() const;
    // The balance under GetStorageKey covers the next level's price; false when the
    // balance is not stored. Throws when the stored balance cannot be read.
    bool HaveEnoughCurrencyForNextLevel(StorageService& storage) const;
    // Buys the next level: false when none is left or the balance is short; throws
    // StorageRegistryError when the currency has no stored entry, and passes on a
    // damaged balance or a failed write (nothing changes then, in memory or stored).
    bool Purchase(UpgradeManager& manager, StorageService& storage);
};
