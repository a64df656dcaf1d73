#pragma once
// The stored balances that prices are paid from: the gem balance (`Currency`) and the
// count of watched rewarded advertisements (`RewardAd`). Reads go through the entry's
// own decryption and number parsing, so a damaged balance throws instead of counting
// as 0, and the caller refuses the purchase without writing anything.
#include "persistence/storage_common_keys.h"
#include "shop/used_currency_type.h"

class StorageData;
class StorageService;

namespace StoredBalance {

// The entry a currency is stored under: RewardAd for advertisements, else Currency.
StorageCommonKeyType KeyOf(UsedCurrencyType currency);
// The entry of `key` when it exists with a stored text; nullptr otherwise (no storage
// service, no such entry, or nothing stored under it).
StorageData* Entry(StorageService* storage, StorageCommonKeyType key);
// The stored integer. Throws StorageError (does not decrypt) or
// Vantorel::CommonTools::FormatError (not a whole number).
int Read(StorageData& entry);
// The stored integer for a label: 0 when it is not stored or does not read (a
// damaged balance is reported where it is spent, not on every refresh).
int Shown(StorageCommonKeyType key);
// a + b, held inside the 32-bit range the balance is stored in.
int AddClamped(int a, long long b);
// Refreshes the scene's gem counters, when the scene has them.
void RefreshGemDisplay();

}  // namespace StoredBalance
