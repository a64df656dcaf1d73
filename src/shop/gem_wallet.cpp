/*
 * Reads and spends the stored gems; storage and parsing faults in Balance surface as one exception
 * type.
 */
#include "shop/gem_wallet.h"

#include <exception>
#include <string>

#include "persistence/storage_service.h"
#include "persistence/string_extensions.h"

StorageData* GemWallet::Entry() {
    StorageService* service = StorageService::Instance();
    return service ? service->GetData(StorageCommonKeyType::Currency) : nullptr;
}

int GemWallet::Balance() {
    StorageData* entry = Entry();
    if (!entry) throw GemWalletError("there is no storage service; the gem balance cannot be read");
    try {
        return Vantorel::CommonTools::StringExtensions::ToInt(entry->Read());
    } catch (const std::exception& e) {
        throw GemWalletError(std::string("the stored gem balance cannot be read (") + e.what() + ")");
    }
}

bool GemWallet::Spend(int cost, const std::function<void()>& alongWith) {
    // May throw, which ends the purchase before anything is written.
    const int balance = Balance();
    // An exact match is enough: 500 gems pay a cost of 500 and leave 0, while 499 return false.
    if (balance < cost) return false;
    StorageData* entry = Entry();
    StorageService::WriteGroup([&] {
        entry->Write(balance - cost);
        if (alongWith) alongWith();
    });
    return true;
}
