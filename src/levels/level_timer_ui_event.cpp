/*
 * Keeps the calendar's texts and bar in step with the TimeManager's time, once per second of
 * unscaled time. Start and Update both lead to Tick, which asks for the time, carries it on in
 * timeRec while its text stays the same, and writes the result to the widgets. A widget whose
 * reference is unset is skipped.
 */
#include "levels/level_timer_ui_event.h"

#include <cstdint>

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "services/time_manager.h"

std::string LevelTimerUIEvent::TimeLeftToEndOfDay(const eng::DateTime& t) {
    // In ticks of 100 ns, so the last tick of the day counts as the day's end.
    constexpr int64_t kTicksPerMs = 10'000;
    constexpr int64_t kTicksPerSecond = 10'000'000;
    // One tick before the next midnight. At 18:30:00 this leaves 5.5 hours less one tick, which is
    // cut to 19799 whole seconds and shown as 05:29:59.
    const int64_t end = t.Date().AddDays(1).ToUnixMilliseconds() * kTicksPerMs - 1;
    const int64_t left = end - t.ToUnixMilliseconds() * kTicksPerMs;
    if (left < 0) return "00:00:00";
    const int64_t seconds = left / kTicksPerSecond;
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
}

void LevelTimerUIEvent::Start() { Tick(); }

void LevelTimerUIEvent::Update() {
    // Unscaled: the countdown goes on while an ad has the game frozen.
    sinceTick_ += eng::Time::unscaledDeltaTime();
    // A loop, because each Tick moves timeRec on by one second: a frame of 2.5 s has to run two
    // and keep 0.5 s for later.
    while (sinceTick_ >= kPeriod) {
        sinceTick_ -= kPeriod;
        Tick();
    }
}

void LevelTimerUIEvent::Tick() {
    TimeManager* tm = timeManager.get();
    if (!tm || tm->gameObject().isPendingRemoval()) {
        tm = engine().FindObjectOfType<TimeManager>(/*includeInactive=*/true);
        timeManager = tm;
    }
    const std::optional<InternetTime> now = tm ? tm->GetTime() : std::nullopt;
    if (!now || now->dateTime.empty()) {
        if (eng::Text* t = timerText.get()) t->text.clear();
        return;
    }
    if (now->dateTime != LastDateTime) {
        timeRec = eng::DateTime::Parse(now->dateTime);
        if (!timeRec) eng::Log::Warningf("LevelTimerUIEvent: the trusted time \"{}\" is no date-time", now->dateTime);
        // Kept even when parsing failed, so a bad text is warned about once and not every second.
        LastDateTime = now->dateTime;
    } else if (timeRec) {
        timeRec = timeRec->AddSeconds(1);
    }
    if (!timeRec) {
        if (eng::Text* t = timerText.get()) t->text.clear();
        return;
    }
    const std::string left = TimeLeftToEndOfDay(*timeRec);
    if (eng::Text* t = timerText.get()) t->text = "NEXT DAY UNLOCK IN " + left;
    if (eng::Text* t = wheelTimerText.get()) t->text = left;

    // Day 12 gives 12 / 31 = 0.387, shown as 39%.
    const float share = static_cast<float>(now->day) / static_cast<float>(kMonthDays);
    if (eng::Text* t = dayText.get()) t->text = "DAY " + std::to_string(now->day);
    if (eng::Image* bar = monthProgress.get()) bar->SetFillAmount(share);
    if (eng::Text* t = monthProgressTxt.get()) t->text = fmt::format("{:.0f}%", share * 100.0f);
}
