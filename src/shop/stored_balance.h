#pragma once
// The stored balances that prices are paid from: the gem balance (`Currency`) and the
// count of watched rewarded advertisements (`RewardAd`). Both are read and written as
// StoredCounter (persistence/stored_counter.h): a damaged balance throws instead of
// counting as 0, and the caller refuses the purchase without writing anything.
#include "persistence/storage_common_keys.h"
#include "shop/used_currency_type.h"

namespace StoredBalance {

// The entry a currency is stored under: RewardAd for advertisements, else Currency.
StorageCommonKeyType KeyOf(UsedCurrencyType currency);
// Refreshes the scene's gem counters, when the scene has them.
void RefreshGemDisplay();

}  // namespace StoredBalance
