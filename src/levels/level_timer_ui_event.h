#pragma once
// The calendar panel of the menu: the trusted day of the event ("DAY 12"), the
// month's progress (bar and "39%"), and the countdown to the next day's unlock,
// refreshed every second of unscaled time. Between two fetches of the trusted time
// the countdown ticks on locally; without a trusted time it shows nothing.
#include <optional>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/date_time.h"
#include "platform/core/weak_ref.h"

namespace eng {
class Image;
class Text;
}  // namespace eng
class TimeManager;

class LevelTimerUIEvent : public eng::Behaviour {
public:
    static constexpr int kMonthDays = 31;
    static constexpr float kPeriod = 1.0f;  // unscaled seconds between refreshes

    eng::WeakRef<eng::Text> dayText;
    eng::WeakRef<eng::Image> monthProgress;  // filled day / 31
    eng::WeakRef<eng::Text> monthProgressTxt;
    eng::WeakRef<eng::Text> timerText;       // "NEXT DAY UNLOCK IN hh:mm:ss"
    eng::WeakRef<eng::Text> wheelTimerText;  // the same time left alone
    eng::WeakRef<TimeManager> timeManager;   // the scene's, inactive ones included, when empty
    std::optional<eng::DateTime> timeRec;    // the trusted time, ticking on locally
    std::string LastDateTime;                // the date-time text of the last trusted time seen

    // Time left to the end of t's day (its date + 1 day - 100 ns), "hh:mm:ss";
    // "00:00:00" should it be negative.
    static std::string TimeLeftToEndOfDay(const eng::DateTime& t);

    // One refresh, as every second does.
    void Tick();

    void Start() override;
    void Update() override;

private:
    float sinceTick_ = 0.0f;
};
