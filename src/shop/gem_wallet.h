#pragma once
// The stored gem balance (the int entry "Currency"), read and written by the screens
// that spend or give gems. A balance that cannot be read throws GemWalletError
// naming the fault: a purchase then buys nothing and writes nothing.
#include <functional>
#include <stdexcept>

class StorageData;

class GemWalletError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GemWallet {
public:
    // The storage entry, or nullptr when the scene has no storage service.
    static StorageData* Entry();
    // The stored balance. Throws GemWalletError without storage or for a damaged text.
    static int Balance();
    // Pays `cost` when the balance holds it: the new balance and whatever `alongWith`
    // writes land together in one storage group, or none of it. False (nothing
    // written) when the balance is short.
    static bool Spend(int cost, const std::function<void()>& alongWith = {});
};
