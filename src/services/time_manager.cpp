/*
 * Keeps the last network time in CachedTime and renews it through UpdateTime, started once by
 * Start and then by Update whenever Timer reaches RepeatTimer. The getters only read the cache and
 * never wait for the network.
 */
#include "services/time_manager.h"

#include <stdexcept>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "services/internet_utils.h"

std::optional<InternetTime> TimeManager::GetTime() const {
    if (!isUpdatedAtLeastOnce) return std::nullopt;
    return CachedTime;
}

int TimeManager::GetCurrentDay() const { return CachedTime ? CachedTime->day : 0; }

eng::DateTime TimeManager::GetCurrentDateTime() const {
    if (CachedTime) {
        if (std::optional<eng::DateTime> t = eng::DateTime::Parse(CachedTime->dateTime)) return *t;
    }
    throw std::runtime_error("Problem in getting time from internet");
}

void TimeManager::Start() { StartRoutine(UpdateTime()); }

void TimeManager::Update() {
    if (RunTimer) return;  // the timer waits while its update is in flight
    Timer += eng::Time::unscaledDeltaTime();
    if (Timer >= static_cast<float>(RepeatTimer)) {
        RunTimer = true;
        StartRoutine(UpdateTime());
    }
}

eng::Task<> TimeManager::UpdateTime() {
    bool failed = false;
    std::string error;
    try {
        std::optional<InternetTime> t = co_await InternetUtils::GetCaliforniaTimeInfoAsync();
        // An answer of none also lands here: it clears the earlier time and counts as a completed
        // update, so the next request waits the full interval.
        CachedTime = std::move(t);
        Timer = 0.0f;
        bool first = !isUpdatedAtLeastOnce;
        // Set before raising, so that listeners already see the time through GetTime.
        isUpdatedAtLeastOnce = true;
        if (first) eng::Engine::SafeCall(this, "OnTimeUpdatedForFirstTime", [this] { OnTimeUpdatedForFirstTime.Invoke(); });
    } catch (const std::exception& e) {
        failed = true;
        error = e.what();
    }
    if (failed) {
        eng::Log::Warningf("<color=#00B3B3>TimeManager: </color>time update failed, trying again in {} s: {}",
                           TryAgainTime, error);
        // Starts the count close to its end: with 30 and 5 it becomes 25, leaving 5 seconds until
        // the next attempt.
        Timer = static_cast<float>(RepeatTimer - TryAgainTime);
    }
    // Reached after success and failure alike; if it stayed true, Update would return early and
    // never refresh again.
    RunTimer = false;
}
