#pragma once
// A calendar date and wall-clock time without a zone, and the one date-time text
// parser of the game. Every stored or received date goes through Parse/ToString,
// so a date written by one feature is read back the same way by another.
//
// Accepted text (ISO 8601 local form, no zone suffix):
//   YYYY-MM-DD
//   YYYY-MM-DD(T| )hh:mm
//   YYYY-MM-DD(T| )hh:mm:ss
//   YYYY-MM-DD(T| )hh:mm:ss.f   (1 to 7 fraction digits; milliseconds are kept)
// Leading and trailing white space is ignored. Anything else, a zone suffix ("Z",
// "+02:00") or an impossible date (30 February, 24:00) gives none.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct DateTime {
    int year = 1;
    int month = 1;   // 1-12
    int day = 1;     // 1-31
    int hour = 0;    // 0-23
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    static std::optional<DateTime> Parse(std::string_view text);
    // "YYYY-MM-DDThh:mm:ss", with ".mmm" when the milliseconds are not zero.
    std::string ToString() const;
    // True for a real calendar date and time of day.
    bool IsValid() const;

    // Seconds and days on a proleptic Gregorian calendar, zone-free.
    int64_t ToUnixMilliseconds() const;  // as if the wall-clock time were UTC
    static DateTime FromUnixMilliseconds(int64_t ms);
    DateTime AddMilliseconds(int64_t ms) const { return FromUnixMilliseconds(ToUnixMilliseconds() + ms); }
    DateTime AddSeconds(double s) const { return AddMilliseconds(static_cast<int64_t>(s * 1000.0)); }
    DateTime AddDays(int d) const { return AddMilliseconds(int64_t{d} * 86'400'000); }
    DateTime Date() const { return DateTime{year, month, day}; }
    // 0 Sunday .. 6 Saturday.
    int DayOfWeek() const;

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

    auto operator<=>(const DateTime& o) const = default;
};

// The machine's clock. Tests fix it with ScopedClock.
class Clock {
public:
    // Wall-clock time of the machine's local zone.
    static DateTime LocalNow();
    static DateTime UtcNow();
    // Milliseconds since 1970-01-01 UTC.
    static int64_t UnixMillisecondsNow();
};

// While alive, Clock answers a fixed time (local and UTC alike).
class ScopedClock {
public:
    explicit ScopedClock(DateTime fixed);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
    void Set(DateTime t);
    void Advance(double seconds);

private:
    std::optional<DateTime> previous_;
};

// US Pacific wall-clock time (the POSIX zone "PST8PDT": UTC-8, daylight saving
// UTC-7 from the second Sunday of March 02:00 to the first Sunday of November
// 02:00, the rules in force since 2007).
struct PacificTime {
    DateTime local;
    bool dstActive = false;
    static PacificTime FromUnixMilliseconds(int64_t utcMs);
    // Whether daylight saving is in force at a Pacific wall-clock time.
    static bool IsDaylightSaving(const DateTime& local);
};

}  // namespace eng
