/*
 * Decides whether the daily free spin is open by holding the TimeManager's current date against
 * the stored date of the last one, and closes it by storing the current date and time. Both
 * methods give up with false when the clock, the storage entry or the time itself is missing.
 */
#include "wheel/wheel_of_fortune_time_manager.h"

#include <exception>
#include <optional>

#include "persistence/daily_date.h"
#include "persistence/storage_service.h"
#include "platform/core/date_time.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "services/time_manager.h"

namespace {

// Null while there is no StorageService instance; both callers check for it.
StorageData* LastDate() {
    StorageService* s = StorageService::Instance();
    return s ? s->GetData(StorageCommonKeyType::WheelOfFortuneDailyLastRewardDate) : nullptr;
}

}  // namespace

TimeManager* WheelOfFortuneTimeManager::Time() {
    if (!timeManager) timeManager = engine().FindObjectOfType<TimeManager>(/*includeInactive=*/true);
    return timeManager.get();
}

bool WheelOfFortuneTimeManager::IsAvailable() {
    TimeManager* tm = Time();
    if (!tm) return false;
    eng::DateTime now;
    try {
        now = tm->GetCurrentDateTime();
    } catch (const std::exception&) {
        return false;  // no trusted time yet, or offline
    }
    StorageData* entry = LastDate();
    if (!entry) return false;
    return DailyDate::IsDue(*entry, now, "today's free spin counts as used", [](const std::exception& e) {
        eng::Log::Warningf("WheelOfFortuneTimeManager: the date of the last free spin cannot be mended ({})", e.what());
    });
}

// Does not ask whether the spin is still open: the caller checks IsAvailable first, as SpendSpin
// does, or a later date simply replaces the stored one.
bool WheelOfFortuneTimeManager::OnUsedDailySpin() {
    TimeManager* tm = Time();
    StorageData* entry = LastDate();
    if (!tm || !entry) return false;
    eng::DateTime now;
    try {
        now = tm->GetCurrentDateTime();
    } catch (const std::exception&) {
        return false;  // without a trusted time the free spin stays open
    }
    // A refused write is not swallowed: it undoes the spin's whole group of writes.
    entry->Write(now.ToString());
    return true;
}
