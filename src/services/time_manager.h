#pragma once
// The scene's trusted Pacific date and time: the last answer of the time service,
// refreshed every RepeatTimer seconds of unscaled time. There is no fallback to
// the machine's clock: while offline GetTime is none and GetCurrentDay is 0.
#include <optional>

#include "platform/core/behaviour.h"
#include "platform/core/date_time.h"
#include "platform/core/event.h"
#include "platform/core/task.h"
#include "services/internet_time.h"

class TimeManager : public eng::Behaviour {
public:
    std::optional<InternetTime> CachedTime;
    int RepeatTimer = 30;
    int TryAgainTime = 5;
    float Timer = 0.0f;
    bool RunTimer = false;
    bool isUpdatedAtLeastOnce = false;
    // Raised once, when the first update completes (with a time or without one).
    eng::Event<> OnTimeUpdatedForFirstTime;

    // The cached time once an update has completed; none before.
    std::optional<InternetTime> GetTime() const;
    // The Pacific day of the month, 0 without a cached time.
    int GetCurrentDay() const;
    // The cached Pacific wall-clock time. Throws "Problem in getting time from internet"
    // without a cached time or when its text does not parse.
    eng::DateTime GetCurrentDateTime() const;

    void Start() override;
    void Update() override;

private:
    eng::Task<> UpdateTime();
};
