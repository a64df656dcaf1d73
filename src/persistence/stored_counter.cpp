/*
 * Keeps one whole number in a storage entry and puts reads, sums and payments on it under shared
 * failure rules. The constructor looks the entry up once and holds a bare pointer, which may be
 * null; a missing entry surfaces only when a value is read or written. Add, AddOrReport and Spend
 * read first, so a missing or unreadable value stops them before they write. Their new values pass
 * through Saturate, and Spend writes inside WriteGroup.
 */
#include "persistence/stored_counter.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "persistence/storage_data.h"
#include "persistence/storage_service.h"
#include "persistence/string_extensions.h"
#include "platform/core/log.h"

namespace {

std::string NameOf(StorageCommonKeyType key) {
    switch (key) {
        case StorageCommonKeyType::Currency: return "gem balance";
        case StorageCommonKeyType::FreeRevive: return "free revives";
        case StorageCommonKeyType::BackpackStartCoin: return "start-coin bonuses";
        case StorageCommonKeyType::WheelOfFortunePurchased: return "purchased spins";
        case StorageCommonKeyType::RewardAd: return "count of watched ads";
        case StorageCommonKeyType::Score: return "best score";
        default: return "'" + std::string(StorageCommonKeys::MemberName(key)) + "'";
    }
}

}  // namespace

StoredCounter::StoredCounter(StorageCommonKeyType key) : StoredCounter(StorageService::Instance(), key) {}

StoredCounter::StoredCounter(StorageService* service, StorageCommonKeyType key)
    : key_(key), entry_(service ? service->GetData(key) : nullptr), name_(NameOf(key)) {}

bool StoredCounter::IsStored() const { return entry_ && entry_->Exists(); }

StorageData& StoredCounter::Required() const {
    if (!entry_)
        throw StoredCounterError("there is no stored entry for the " + name_ + " (" +
                                 std::string(StorageCommonKeys::MemberName(key_)) + ")");
    return *entry_;
}

int StoredCounter::Read() const { return Vantorel::CommonTools::StringExtensions::ToInt(Required().Read()); }

int StoredCounter::Shown() const {
    try {
        // IsStored stays inside the try because checking an encrypted entry can throw too.
        return IsStored() ? Read() : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

std::optional<int> StoredCounter::ReadOrReport(std::string_view who, std::string_view consequence) const {
    try {
        // The missing-entry handler must come first: it catches the derived type, and the general
        // handler below dereferences entry_. With no entry to hold a flag, that case is logged on
        // each call.
        return Read();
    } catch (const StoredCounterError& e) {
        eng::Log::Errorf("{}: {}; {}", who, e.what(), consequence);
        return std::nullopt;
    } catch (const std::exception& e) {
        // The entry's own flag: cleared only by a whole write, which a damaged counter never gets.
        if (entry_->ReportOnce())
            eng::Log::Errorf("{}: the stored {} cannot be read ({}); {}", who, name_, e.what(), consequence);
        return std::nullopt;
    }
}

int StoredCounter::Add(long long amount) {
    // Read throws on a null entry, which is what lets the next line use entry_ unchecked.
    const int after = Saturate(Read(), amount);
    entry_->Write(after);
    return after;
}

std::optional<int> StoredCounter::AddOrReport(long long amount, std::string_view who) {
    std::optional<int> before = ReadOrReport(who, "it is left as it is");
    if (!before) return std::nullopt;
    const int after = Saturate(*before, amount);
    entry_->Write(after);
    return after;
}

bool StoredCounter::Spend(int cost, const std::function<void()>& alongWith) {
    const int balance = Read();
    // An exact balance is enough: 4 held at cost 4 leaves 0, while 3 held returns false.
    if (balance < cost) return false;
    WriteGroup([&] {
        // The cost is widened before negation, since negating INT_MIN as an int would overflow.
        entry_->Write(Saturate(balance, -static_cast<long long>(cost)));
        if (alongWith) alongWith();
    });
    return true;
}

void StoredCounter::Write(int value) { Required().Write(value); }

int StoredCounter::Saturate(int a, long long b) {
    // b is clamped first: a + b cannot overflow a long long once |b| <= 2^32.
    const long long step = std::clamp<long long>(b, -(1LL << 32), 1LL << 32);
    // The step limit loses nothing: even INT_MIN + 2^32 is 2^31, already past INT_MAX, so the
    // result is INT_MAX either way.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + step, INT_MIN, INT_MAX));
}

void StoredCounter::WriteGroup(const std::function<void()>& writes) {
    if (StorageService::Instance())
        StorageService::WriteGroup(writes);
    else
        writes();
}
