/*
 * Converts between calendar dates, text and milliseconds since 1970, and supplies the current
 * time. Date arithmetic goes through a day count: a date becomes days, days become milliseconds,
 * and the way back splits them again. The clock functions first look at one process-wide fixed
 * time, guarded by a mutex, and read the system clock only when none is set. The Pacific rules are
 * computed from weekdays, without the machine's zone data.
 */
#include "platform/core/date_time.h"

#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <mutex>

namespace eng {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day falls at the end of a year. January 1970
    // belongs to year 1969.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: (153 * mp + 2) / 5 gives the days before month mp, 0, 31, 61, 92 and so
    // on. For 1 January, mp is 10 and the result 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days; 719468 moves day 0 to 1970-01-01.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    // Runs the steps of DaysFromCivil backwards. Day 0 becomes 719468: era 4, year 369 of the era,
    // day 306 of the March-based year, hence 1 January 1970.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// Rounds down where plain division rounds towards zero: -1 by 1000 gives -1, not 0. Times before
// 1970 need this.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Reads exactly `n` digits at `pos`.
bool Digits(std::string_view s, size_t& pos, size_t n, int& out) {
    // On failure neither `pos` nor `out` changes.
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    pos += n;
    return true;
}

bool Expect(std::string_view s, size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

// Guards g_fixed. The mutex is not recursive, so no function may call another locking one while
// holding it.
std::mutex g_clockMutex;
std::optional<DateTime> g_fixed;

}  // namespace

bool DateTime::IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DateTime::DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Month 0 or 13 gives 0 days, so no day is valid in it.
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

bool DateTime::IsValid() const {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
           hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 && millisecond >= 0 &&
           millisecond <= 999;
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);

    DateTime t;
    size_t p = 0;
    if (!Digits(text, p, 4, t.year) || !Expect(text, p, '-') || !Digits(text, p, 2, t.month) || !Expect(text, p, '-') ||
        !Digits(text, p, 2, t.day))
        return std::nullopt;
    if (p < text.size()) {
        if (text[p] != 'T' && text[p] != ' ') return std::nullopt;
        ++p;
        if (!Digits(text, p, 2, t.hour) || !Expect(text, p, ':') || !Digits(text, p, 2, t.minute)) return std::nullopt;
        if (p < text.size()) {
            if (!Expect(text, p, ':') || !Digits(text, p, 2, t.second)) return std::nullopt;
            if (p < text.size()) {
                if (!Expect(text, p, '.')) return std::nullopt;
                size_t start = p;
                // Weights of the fraction digits: 100, 10, 1, then 0, so ".5" is 500 ms and
                // ".1234567" is cut to 123.
                int scale = 100;
                while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
                    if (scale > 0) t.millisecond += (text[p] - '0') * scale;
                    scale /= 10;
                    ++p;
                }
                size_t n = p - start;
                // The end check refuses a zone suffix such as "Z" after the fraction.
                if (n < 1 || n > 7 || p != text.size()) return std::nullopt;
            }
        }
    }
    // The digits alone would let 30 February or 24:00 through.
    if (!t.IsValid()) return std::nullopt;
    return t;
}

std::string DateTime::ToString() const {
    std::string s = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", year, month, day, hour, minute, second);
    if (millisecond != 0) s += fmt::format(".{:03}", millisecond);
    return s;
}

int64_t DateTime::ToUnixMilliseconds() const {
    int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return ((days * 24 + hour) * 60 + minute) * 60'000 + int64_t{second} * 1000 + millisecond;
}

DateTime DateTime::FromUnixMilliseconds(int64_t ms) {
    // Rounding down keeps the rest of the day positive: -1 ms is day -1 with 86399999 ms left,
    // 1969-12-31T23:59:59.999.
    int64_t days = FloorDiv(ms, 86'400'000);
    int64_t rest = ms - days * 86'400'000;
    DateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3'600'000);
    t.minute = static_cast<int>(rest / 60'000 % 60);
    t.second = static_cast<int>(rest / 1000 % 60);
    t.millisecond = static_cast<int>(rest % 1000);
    return t;
}

int DateTime::DayOfWeek() const {
    int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // The remainder can be as low as -6; adding 11 keeps it positive. Day 0 gives 11 % 7 = 4,
    // Thursday.
    return static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
}

// [SECTION] Clock

int64_t Clock::UnixMillisecondsNow() {
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        if (g_fixed) return g_fixed->ToUnixMilliseconds();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

DateTime Clock::UtcNow() { return DateTime::FromUnixMilliseconds(UnixMillisecondsNow()); }

DateTime Clock::LocalNow() {
    {
        // The lock must end with this block, because UnixMillisecondsNow takes the same mutex.
        std::lock_guard<std::mutex> lock(g_clockMutex);
        if (g_fixed) return *g_fixed;
    }
    int64_t ms = UnixMillisecondsNow();
    std::time_t secs = static_cast<std::time_t>(FloorDiv(ms, 1000));
    std::tm tm{};
    localtime_r(&secs, &tm);
    // tm counts years from 1900 and months from 0. A leap second of 60 becomes 59, which IsValid
    // accepts.
    DateTime t{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec,
               static_cast<int>(ms - FloorDiv(ms, 1000) * 1000)};
    return t;
}

ScopedClock::ScopedClock(DateTime fixed) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    // The earlier time is kept so that scopes can nest; they have to end in reverse order of
    // creation.
    previous_ = g_fixed;
    g_fixed = fixed;
}

ScopedClock::~ScopedClock() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_fixed = previous_;
}

void ScopedClock::Set(DateTime t) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_fixed = t;
}

void ScopedClock::Advance(double seconds) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    if (g_fixed) g_fixed = g_fixed->AddSeconds(seconds);
}

// [SECTION] Pacific time

namespace {
// Day of the month of the n-th Sunday (n >= 1) of a month.
int NthSunday(int year, int month, int n) {
    int first = DateTime{year, month, 1}.DayOfWeek();
    // If the 1st is a Friday (5), the first Sunday is 1 + 2 = 3 and the second 10. The % 7 keeps a
    // 1st that is itself a Sunday.
    return 1 + (7 - first) % 7 + 7 * (n - 1);
}
}  // namespace

PacificTime PacificTime::FromUnixMilliseconds(int64_t utcMs) {
    constexpr int64_t kHour = 3'600'000;
    // Standard time settles the year, as it is in force at New Year.
    int year = DateTime::FromUnixMilliseconds(utcMs - 8 * kHour).year;
    // Changes happen at 02:00 local: 10:00 UTC in March (from PST), 09:00 UTC in November (from PDT).
    int64_t start = DateTime{year, 3, NthSunday(year, 3, 2), 10}.ToUnixMilliseconds();
    int64_t end = DateTime{year, 11, NthSunday(year, 11, 1), 9}.ToUnixMilliseconds();
    PacificTime p;
    // The end is exclusive: at exactly 09:00 UTC on the November Sunday standard time applies.
    p.dstActive = utcMs >= start && utcMs < end;
    p.local = DateTime::FromUnixMilliseconds(utcMs - (p.dstActive ? 7 : 8) * kHour);
    return p;
}

bool PacificTime::IsDaylightSaving(const DateTime& local) {
    DateTime start{local.year, 3, NthSunday(local.year, 3, 2), 2};
    DateTime end{local.year, 11, NthSunday(local.year, 11, 1), 1};  // 01:00-02:00 repeats; the second pass is PST
    return local >= start && local < end;
}

}  // namespace eng
