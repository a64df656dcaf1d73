/*
 * Maps a price's currency to the stored balance it is paid from, and refreshes each gem display
 * that ForEachNeighbour reaches.
 */
#include "shop/stored_balance.h"

#include "run/run_neighbours.h"

namespace StoredBalance {

StorageCommonKeyType KeyOf(UsedCurrencyType currency) {
    return currency == UsedCurrencyType::RewardAds ? StorageCommonKeyType::RewardAd : StorageCommonKeyType::Currency;
}

void RefreshGemDisplay() {
    ForEachNeighbour<RunCurrencyDisplay>([](RunCurrencyDisplay& d) { d.UpdateUIs(); });
}

}  // namespace StoredBalance
