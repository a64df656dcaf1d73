/*
 * Gives the daily gems at scene start. Start launches a routine that asks the time service for the
 * Pacific time, lets DailyDate compare it with the stored grant time, and then writes the raised
 * balance and the new time as one group. The time travels from the check to the write in checked_,
 * so the check must have succeeded before Grant writes. A failed check or write is logged and ends
 * the attempt without a toast.
 */
#include "shop/gems_every_day.h"

#include <exception>
#include <stdexcept>

#include "persistence/daily_date.h"
#include "persistence/storage_data.h"
#include "persistence/storage_service.h"
#include "persistence/stored_counter.h"
#include "platform/core/log.h"
#include "services/internet_utils.h"
#include "shop/stored_balance.h"
#include "ui/toast_system.h"

namespace {
constexpr const char* kTag = "<color=#0096FF>Gems Every Day: </color>";
}  // namespace

void GemsEveryDay::Start() { AddGems(); }

StorageService* GemsEveryDay::Storage() {
    if (!storageService) storageService = StorageService::Instance();
    return storageService.get();
}

void GemsEveryDay::AddGems() {
    checking = true;
    StartRoutine(AddGemsRoutine());
}

eng::Task<bool> GemsEveryDay::CheckTimeForAdding() {
    std::optional<InternetTime> time = co_await InternetUtils::GetCaliforniaTimeInfoAsync();
    // No answer and an answer that does not parse both leave this empty, so they share the one
    // failure below.
    std::optional<eng::DateTime> now = time ? eng::DateTime::Parse(time->dateTime) : std::nullopt;
    if (!now) throw std::runtime_error(kNoTime);
    checked_ = now;
    StorageService* storage = Storage();
    StorageData* entry = storage ? storage->GetData(StorageCommonKeyType::IAPDailyRewardTime) : nullptr;
    if (!entry) throw std::runtime_error("there is no stored entry IAPDailyRewardTime");
    co_return DailyDate::IsDue(*entry, *now, "today's daily gems count as given");
}

eng::Task<> GemsEveryDay::AddGemsRoutine() {
    co_await Grant();
    // Reached after Grant's early returns too, since a co_return there ends only Grant and not
    // this routine.
    checking = false;
}

eng::Task<> GemsEveryDay::Grant() {
    bool grant = false;
    try {
        grant = co_await CheckTimeForAdding();
    } catch (const std::exception& e) {
        eng::Log::Warningf("{}no daily gems at this start: {}", kTag, e.what());
        co_return;
    }
    if (!grant) co_return;
    // Resolved again because the routine was suspended in between: the weak reference may have
    // emptied while the time service was answering.
    StorageService* storage = Storage();
    StoredCounter balance(storage, StorageCommonKeyType::Currency);
    StorageData* date = storage ? storage->GetData(StorageCommonKeyType::IAPDailyRewardTime) : nullptr;
    // Both entries must be there before the group starts, because it writes the two together.
    if (!balance.IsStored() || !date) {
        eng::Log::Error(std::string(kTag) + "the gem balance is not stored; no daily gems");
        co_return;
    }
    try {
        // The time read by the check is the grant's date: one answer decides and is kept.
        StorageService::WriteGroup([&] {
            balance.Add(gemsAmount);
            date->Write(checked_->ToString());
        });
    } catch (const std::exception& e) {
        eng::Log::Errorf("{}the daily gems were not granted ({})", kTag, e.what());
        co_return;
    }
    UpdateGems();
    ToastSystem::PushToCurrentScene(kAdded);
}

void GemsEveryDay::UpdateGems() { StoredBalance::RefreshGemDisplay(); }
