#pragma once
// A whole number kept in one storage entry: the gem balance, free revives, start-coin
// bonuses, purchased spins, watched rewarded ads, the best score. Every stored counter
// is read, added to and written through here, under one policy for a damaged value
// (a text that does not decrypt or is not a whole number):
//   - it is never written over: a gain, a purchase or a count against it writes
//     nothing, so a later fix (the pass phrase, a hand edit) still finds it;
//   - the strict calls (Read, Add, Spend) throw the reading's own error to the
//     caller's boundary; the reporting calls (ReadOrReport, AddOrReport) log it once
//     per launch for the entry, as the caller, and give none.
// A value never stored reads as the entry's default. Sums saturate at the int range.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "persistence/storage_common_keys.h"

class StorageData;
class StorageService;

// A counter with no storage entry to read or write (no storage service, or a data
// file without the entry).
class StoredCounterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StoredCounter {
public:
    // The counter under `key` in the scene's storage service (none when there is no
    // service or no such entry: every read and write then throws StoredCounterError).
    explicit StoredCounter(StorageCommonKeyType key);
    // The counter under `key` in `service` (may be null: no entry then).
    StoredCounter(StorageService* service, StorageCommonKeyType key);

    // The entry, or nullptr.
    StorageData* Entry() const { return entry_; }
    // The entry is there and holds a stored text (a value never stored is not). An
    // encrypted text that does not decrypt throws StorageError.
    bool IsStored() const;
    // What messages call the counter ("gem balance").
    const std::string& Name() const { return name_; }

    // The strict read. Throws StoredCounterError without an entry, StorageError for a
    // text that does not decrypt, Vantorel::CommonTools::FormatError for one that is
    // not a whole number.
    int Read() const;
    // The value for a label: 0 when it is not stored or does not read, silently (the
    // damage is said where the counter is spent, not on every refresh).
    int Shown() const;
    // Read(), or none when it fails: logged as an error "<who>: the stored <name>
    // cannot be read (<why>); <consequence>", once per launch for the entry.
    std::optional<int> ReadOrReport(std::string_view who, std::string_view consequence) const;
    // Adds `amount` (below zero subtracts), saturating; returns the value written.
    // Throws as Read() does, writing nothing.
    int Add(long long amount);
    // Add(), or none (reported as ReadOrReport does, nothing written).
    std::optional<int> AddOrReport(long long amount, std::string_view who);
    // Pays `cost` when the counter holds it: the new value and whatever `alongWith`
    // writes land in one group, or none of it. False, nothing written, when short.
    // Throws as Read() does.
    bool Spend(int cost, const std::function<void()>& alongWith = {});
    // Stores `value`. Throws StoredCounterError without an entry.
    void Write(int value);

    // a + b held inside the int range.
    static int Saturate(int a, long long b);
    // Runs `writes` as one atomic group of the store when the scene has a storage
    // service; directly otherwise (nothing stored then needs guarding).
    static void WriteGroup(const std::function<void()>& writes);

private:
    StorageData& Required() const;

    StorageCommonKeyType key_;
    StorageData* entry_ = nullptr;
    std::string name_;
};
