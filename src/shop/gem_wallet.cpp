/*
 * Reads and spends the stored gem balance through a StoredCounter built for each call, so no
 * balance is cached here.
 */
#include "shop/gem_wallet.h"

#include <exception>
#include <string>

#include "persistence/stored_counter.h"

StorageData* GemWallet::Entry() { return StoredCounter(StorageCommonKeyType::Currency).Entry(); }

int GemWallet::Balance() {
    StoredCounter gems(StorageCommonKeyType::Currency);
    if (!gems.Entry()) throw GemWalletError("there is no storage service; the gem balance cannot be read");
    try {
        return gems.Read();
    } catch (const std::exception& e) {
        throw GemWalletError(std::string("the stored gem balance cannot be read (") + e.what() + ")");
    }
}

// Balance's result is dropped, as the call only checks readability; the returned bool comes
// straight from StoredCounter::Spend.
bool GemWallet::Spend(int cost, const std::function<void()>& alongWith) {
    Balance();  // a damaged balance throws as GemWalletError, before anything is written
    return StoredCounter(StorageCommonKeyType::Currency).Spend(cost, alongWith);
}
