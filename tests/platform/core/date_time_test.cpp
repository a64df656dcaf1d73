/*
 * Compares hand-written calendar values with what parsing, printing, second and day arithmetic,
 * UTC to Pacific conversion and a fixed clock return. Trailing fields left out of a DateTime mean
 * zero, so {2025, 1, 1} is midnight. A DateTime carries no zone: the Pacific tests go through Unix
 * milliseconds to cross from UTC to local time, and the tables keep both sides next to each other.
 */
#include "platform/core/date_time.h"

#include <gtest/gtest.h>

namespace {

using eng::DateTime;

TEST(DateTime, ParsesTheIsoLocalForms) {
    struct Case {
        const char* text;
        DateTime want;
    };
    // A fraction is read by place value and cut to milliseconds: ".5" gives 500, ".1234567" gives
    // 123. Missing seconds or a missing time count as zero, and white space around the text is
    // skipped.
    const Case cases[] = {
        {"2024-07-05T22:15:30.1234567", {2024, 7, 5, 22, 15, 30, 123}},  // the time service's form
        {"2024-07-05T22:15:30.5", {2024, 7, 5, 22, 15, 30, 500}},
        {"2024-07-05T22:15:30", {2024, 7, 5, 22, 15, 30, 0}},
        {"2024-07-05 22:15", {2024, 7, 5, 22, 15, 0, 0}},
        {"2024-07-05", {2024, 7, 5}},
        {"  2024-02-29T00:00:00\n", {2024, 2, 29}},
        {"2023-12-31T23:59:59.999", {2023, 12, 31, 23, 59, 59, 999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<DateTime> t = DateTime::Parse(c.text);
        // ASSERT rather than EXPECT, because the next line dereferences the optional.
        ASSERT_TRUE(t);
        EXPECT_EQ(*t, c.want);
    }
}

TEST(DateTime, RejectsZonesImpossibleDatesAndGarbage) {
    // Seven fraction digits pass in the test above, the eight here do not. Fields need their full
    // width, and a zone suffix is refused because the result could not hold it.
    for (const char* text : {"", "   ", "garbage", "2024-7-5", "2024-07-05T", "2024-07-05T22", "2024-07-05T22:15:30Z",
                             "2024-07-05T22:15:30+02:00", "2024-07-05T22:15:30.", "2024-07-05T22:15:30.12345678",
                             "2023-02-29", "2024-04-31", "2024-13-01", "2024-00-10", "2024-07-05T24:00:00",
                             "2024-07-05T12:60", "2024-07-05T12:00:60", "07/05/2024", "2024-07-05x"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(DateTime::Parse(text));
    }
}

TEST(DateTime, TextRoundTripAndArithmetic) {
    DateTime t{2024, 2, 28, 23, 30, 0, 250};
    EXPECT_EQ(t.ToString(), "2024-02-28T23:30:00.250");
    EXPECT_EQ(DateTime::Parse(t.ToString()), t);
    EXPECT_EQ((DateTime{2024, 7, 5, 22, 15, 30}).ToString(), "2024-07-05T22:15:30");

    // 23:30 plus 3600 s passes midnight into 29 February, as 2024 is a leap year; the 250 ms are
    // carried along.
    EXPECT_EQ(t.AddSeconds(3600), (DateTime{2024, 2, 29, 0, 30, 0, 250}));  // leap day
    EXPECT_EQ((DateTime{2023, 2, 28, 12}).AddDays(1), (DateTime{2023, 3, 1, 12}));
    EXPECT_EQ((DateTime{2024, 12, 31, 23, 59, 59}).AddSeconds(1), (DateTime{2025, 1, 1}));
    EXPECT_EQ((DateTime{2024, 1, 1}).AddSeconds(-1), (DateTime{2023, 12, 31, 23, 59, 59}));
    // Times before 1970 count downwards: -1 s plus 999 ms is -1 ms.
    EXPECT_EQ((DateTime{1969, 12, 31, 23, 59, 59, 999}).ToUnixMilliseconds(), -1);
    EXPECT_LT((DateTime{2024, 7, 5, 22}), (DateTime{2024, 7, 5, 22, 0, 0, 1}));
    EXPECT_EQ((DateTime{2024, 7, 5}).DayOfWeek(), 5);  // a Friday
    EXPECT_EQ((DateTime{2000, 1, 1}).DayOfWeek(), 6);
}

TEST(PacificTime, FollowsTheUsDaylightSavingRules) {
    struct Case {
        DateTime utc;
        DateTime local;
        bool dst;
    };
    // Winter is UTC-8 and summer UTC-7. In November 08:59:59 UTC is 01:59:59 local and one second
    // later it is 01:00:00 again, so the flag alone tells the repeated hour apart.
    const Case cases[] = {
        {{2024, 1, 15, 12}, {2024, 1, 15, 4}, false},
        {{2024, 7, 6, 5, 15, 30}, {2024, 7, 5, 22, 15, 30}, true},
        {{2024, 3, 10, 9, 59, 59}, {2024, 3, 10, 1, 59, 59}, false},  // the second Sunday of March, 02:00 local
        {{2024, 3, 10, 10, 0, 0}, {2024, 3, 10, 3, 0, 0}, true},
        {{2024, 11, 3, 8, 59, 59}, {2024, 11, 3, 1, 59, 59}, true},  // the first Sunday of November, 02:00 local
        {{2024, 11, 3, 9, 0, 0}, {2024, 11, 3, 1, 0, 0}, false},
        {{2025, 1, 1, 7, 59, 59}, {2024, 12, 31, 23, 59, 59}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utc.ToString());
        eng::PacificTime p = eng::PacificTime::FromUnixMilliseconds(c.utc.ToUnixMilliseconds());
        EXPECT_EQ(p.local, c.local);
        EXPECT_EQ(p.dstActive, c.dst);
    }
    // The argument here is local time, not UTC.
    EXPECT_TRUE(eng::PacificTime::IsDaylightSaving({2024, 7, 5, 22, 15, 30}));
    EXPECT_FALSE(eng::PacificTime::IsDaylightSaving({2024, 3, 10, 1, 59}));
    EXPECT_TRUE(eng::PacificTime::IsDaylightSaving({2024, 3, 10, 3}));
    EXPECT_FALSE(eng::PacificTime::IsDaylightSaving({2024, 12, 1}));
}

TEST(Clock, ScopedClockFixesAndAdvancesTheTime) {
    {
        eng::ScopedClock clock({2024, 7, 25, 15, 30});
        EXPECT_EQ(eng::Clock::LocalNow(), (DateTime{2024, 7, 25, 15, 30}));
        // The unit is seconds: 90 takes 15:30:00 to 15:31:30.
        clock.Advance(90);
        EXPECT_EQ(eng::Clock::LocalNow(), (DateTime{2024, 7, 25, 15, 31, 30}));
    }
    EXPECT_GT(eng::Clock::LocalNow().year, 2000);
}

}  // namespace
