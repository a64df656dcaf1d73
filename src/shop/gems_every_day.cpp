#include "shop/gems_every_day.h"

#include <exception>
#include <stdexcept>

#include "persistence/storage_data.h"
#include "persistence/storage_service.h"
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
    std::optional<eng::DateTime> now = time ? eng::DateTime::Parse(time->dateTime) : std::nullopt;
    if (!now) throw std::runtime_error(kNoTime);
    checked_ = now;
    StorageService* storage = Storage();
    StorageData* entry = storage ? storage->GetData(StorageCommonKeyType::IAPDailyRewardTime) : nullptr;
    if (!entry) throw std::runtime_error("there is no stored entry IAPDailyRewardTime");
    std::optional<std::string> problem = entry->Problem();
    std::optional<eng::DateTime> last;
    if (!problem) {
        const std::string text = entry->Read();
        if (text.empty()) co_return true;  // never given
        last = eng::DateTime::Parse(text);
        if (!last) problem = "is damaged (not a date)";
    }
    if (problem) {
        // The safe reading: a date that is damaged or gone cannot show that today's gems
        // were not given yet, so they count as given. Set to today, it pays tomorrow.
        entry->Report(*problem + "; today's daily gems count as given");
        entry->Write(checked_->ToString());
        co_return false;
    }
    co_return now->Date() > last->Date();
}

eng::Task<> GemsEveryDay::AddGemsRoutine() {
    co_await Grant();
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
    StorageService* storage = Storage();
    StorageData* balance = StoredBalance::Entry(storage, StorageCommonKeyType::Currency);
    StorageData* date = storage ? storage->GetData(StorageCommonKeyType::IAPDailyRewardTime) : nullptr;
    if (!balance || !date) {
        eng::Log::Error(std::string(kTag) + "the gem balance is not stored; no daily gems");
        co_return;
    }
    try {
        const int gems = StoredBalance::Read(*balance);
        // The time read by the check is the grant's date: one answer decides and is kept.
        StorageService::WriteGroup([&] {
            balance->Write(StoredBalance::AddClamped(gems, gemsAmount));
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
