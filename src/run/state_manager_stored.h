#pragma once
// What the files of StateManager share (state_manager*.cpp): the stored entries the
// run reads and writes, and the run's fixed numbers. Not for other code.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>

#include "persistence/storage_service.h"
#include "persistence/stored_counter.h"
#include "persistence/string_extensions.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include <functional>
#include <string_view>

#include "persistence/storage_common_keys.h"

namespace state_manager_detail {

using Vantorel::CommonTools::StringExtensions;

inline constexpr int kBackpackStartCoins = 1000;
inline constexpr int kScorePerWave = 125;

// Whole-number tallies saturate at the int range instead of overflowing (which
// would be undefined): a balance never wraps round to a negative one.
inline int AddClamped(int a, int64_t b) { return StoredCounter::Saturate(a, b); }

// Clamp as the run has always clamped: below the floor is the floor, above the
// ceiling is the ceiling (so a negative maximum gives the maximum).
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline StorageData* StoredEntry(StorageCommonKeyType key) {
    StorageService* service = StorageService::Instance();
    if (!service) return nullptr;
    StorageData* entry = service->GetData(key);
    if (!entry) eng::Log::Errorf("StateManager: no stored entry '{}'", StorageCommonKeys::MemberName(key));
    return entry;
}

// The stored value as `parse` reads it, or none (logged) when the text is damaged:
// the caller then writes nothing over it.
template <class Parse>
auto ReadStored(StorageCommonKeyType key, Parse parse) -> std::optional<decltype(parse(std::string_view{}))> {
    StorageData* entry = StoredEntry(key);
    if (!entry) return std::nullopt;
    try {
        return parse(entry->Read());
    } catch (const std::exception& e) {
        eng::Log::Errorf("StateManager: the stored '{}' cannot be read ({}); it is left as it is",
                         StorageCommonKeys::MemberName(key), e.what());
        return std::nullopt;
    }
}

inline std::optional<bool> ReadStoredBool(StorageCommonKeyType key) {
    return ReadStored(key, [](std::string_view t) { return StringExtensions::ToBool(t); });
}

inline void WriteStored(StorageCommonKeyType key, bool value) {
    if (StorageData* entry = StoredEntry(key)) entry->Write(value);
}

// Read as the run reads a stored counter: without a storage service (tools, bare
// tests) nothing is stored and nothing said; a damaged value is reported once.
inline std::optional<int> ReadCounter(StoredCounter& counter) {
    if (!StorageService::Instance()) return std::nullopt;
    return counter.ReadOrReport("StateManager", "it is left as it is");
}

inline void AddToStoredCurrency(int gems) {
    if (gems == 0) return;
    if (StorageService::Instance()) StoredCounter(StorageCommonKeyType::Currency).AddOrReport(gems, "StateManager");
}

inline void InOneGroup(const std::function<void()>& writes) { StoredCounter::WriteGroup(writes); }

}  // namespace state_manager_detail
