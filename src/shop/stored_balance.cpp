/*
 * Finds, reads and adds up balances that are kept as stored text. Entry narrows a lookup to a
 * usable entry or null, and Read turns its text into a number and lets errors through. Shown joins
 * the two for display and turns every such failure into 0, so its result cannot tell a damaged
 * balance from an empty one.
 */
#include "shop/stored_balance.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "persistence/storage_data.h"
#include "persistence/storage_service.h"
#include "persistence/string_extensions.h"
#include "run/run_neighbours.h"

namespace StoredBalance {

StorageCommonKeyType KeyOf(UsedCurrencyType currency) {
    return currency == UsedCurrencyType::RewardAds ? StorageCommonKeyType::RewardAd : StorageCommonKeyType::Currency;
}

StorageData* Entry(StorageService* storage, StorageCommonKeyType key) {
    if (!storage) return nullptr;
    StorageData* entry = storage->GetData(key);
    return entry && entry->Exists() ? entry : nullptr;
}

int Read(StorageData& entry) { return Vantorel::CommonTools::StringExtensions::ToInt(entry.Read()); }

int Shown(StorageCommonKeyType key) {
    StorageData* entry = Entry(StorageService::Instance(), key);
    if (!entry) return 0;
    try {
        return Read(*entry);
    } catch (const std::exception&) {
        return 0;
    }
}

int AddClamped(int a, long long b) {
    // The sum is made in 64 bits so that it can pass the int range before being clamped:
    // 2147483647 + 1 stays 2147483647 instead of wrapping to a negative balance.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT32_MIN, INT32_MAX));
}

void RefreshGemDisplay() {
    ForEachNeighbour<RunCurrencyDisplay>([](RunCurrencyDisplay& d) { d.UpdateUIs(); });
}

}  // namespace StoredBalance
