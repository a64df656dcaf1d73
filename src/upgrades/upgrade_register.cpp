#include "upgrades/upgrade_register.h"

#include <fmt/format.h>

#include "persistence/storage_data.h"
#include "persistence/storage_service.h"
#include "persistence/stored_counter.h"
#include "shop/stored_balance.h"
#include "upgrades/upgrade_manager.h"

bool UpgradeRegister::IsNextLevelAvailable() const {
    return !Data.Levels.empty() && currentLevel < static_cast<int>(Data.Levels.size());
}

// The level being bought decides both its currency and its price (the currency of
// the level already owned would charge a gem price to the watched-ads count).
StorageCommonKeyType UpgradeRegister::GetStorageKey() const {
    if (Data.Levels.empty()) return StorageCommonKeyType::Currency;
    return StoredBalance::KeyOf(Data.GetLevelData(currentLevel + 1).UsedCurrency);
}

bool UpgradeRegister::HaveEnoughCurrencyForNextLevel(StorageService& storage) const {
    if (Data.Levels.empty()) return false;
    StoredCounter balance(&storage, GetStorageKey());
    return balance.IsStored() && balance.Read() >= Data.GetLevelData(currentLevel + 1).price;
}

bool UpgradeRegister::Purchase(UpgradeManager& manager, StorageService& storage) {
    const StorageCommonKeyType key = GetStorageKey();
    StoredCounter counter(&storage, key);
    if (!counter.IsStored()) throw StorageRegistryError(fmt::format("Storage Registry {} not exist", StorageCommonKeys::MemberName(key)));
    if (!IsNextLevelAvailable()) return false;
    const UpgradeLevel& next = Data.GetLevelData(currentLevel + 1);
    const int balance = counter.Read();
    if (balance < next.price) return false;
    // The payment and the level bought land together or not at all.
    ++currentLevel;
    try {
        StorageService::WriteGroup([&] {
            counter.Write(StoredCounter::Saturate(balance, -static_cast<long long>(next.price)));
            manager.SaveDataToMemory();
        });
    } catch (...) {
        --currentLevel;
        throw;
    }
    return true;
}
