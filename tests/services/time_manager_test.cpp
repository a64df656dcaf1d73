/*
 * Runs a TimeManager in an engine scene against a local HTTP server, and checks when it asks for
 * the time and what it keeps from each answer. A test makes the manager, lets the first update
 * finish, then swaps the server's answer or a setting and moves game time on. The answer is shared
 * with the request handler, so it is read and replaced under a mutex. The number of requests seen
 * shows whether an update was started, and RunTimer stays true while one is in flight.
 */
#include "services/time_manager.h"

#include <gtest/gtest.h>

#include <mutex>

#include "network_time_fixture.h"
#include "services/time_service_stand_in.h"

namespace {

using testing_support::RunUntil;

class TimeManagerTest : public testing_support::NetworkTimeTest {
protected:
    TimeManagerTest() {
        std::string host = Serve("T", "/api/Time/current/zone", [this](const eng::HttpServerRequest& r) {
                               Reply reply;
                               {
                                   // The reply is copied under the lock but run after it is
                                   // released, so a request held at the gate does not block a test
                                   // that calls Answer.
                                   std::lock_guard<std::mutex> lock(m);
                                   reply = answer;
                               }
                               gate.Pass();
                               return reply(r);
                           }).baseUrl();
        eng::Settings::Global().Set("net.time_host", host);
        Answer(StandIn());
    }

    void Answer(Reply r) {
        std::lock_guard<std::mutex> lock(m);
        answer = std::move(r);
    }
    static Reply StandIn() {
        // The start time is fixed when StandIn is called; each request then reads the running
        // clock afresh.
        return [clock = TimeServiceStandIn(eng::DateTime{2024, 7, 5, 22, 15, 30})](const eng::HttpServerRequest&) {
            return eng::HttpServerReply{200, "application/json", TimeServiceStandIn::TimeJson(clock.Now())};
        };
    }
    TimeManager& Make() {
        TimeManager* tm = nullptr;
        E().Build([&] { tm = &E().CreateObject("TimeManager").AddComponent<TimeManager>(); });
        // The listener is in place before FirstUpdate runs a frame, so the first event cannot be
        // missed.
        tm->OnTimeUpdatedForFirstTime.AddListener(this, [this, tm] {
            ++firstTime;
            seenInEvent = tm->GetTime();
        });
        return *tm;
    }
    // Runs the first update to its end; the clock of the game stands still meanwhile.
    void FirstUpdate(TimeManager& tm) {
        Frame();
        ASSERT_TRUE(RunUntil(E(), [&] { return tm.isUpdatedAtLeastOnce; }));
    }
    // Advances game time in frames, then waits (game time still) for the requests in flight.
    void Advance(double seconds, TimeManager& tm) {
        // Game time moves first and the wait comes after, so an update that came due in these
        // seconds has ended when Advance returns.
        Seconds(seconds);
        ASSERT_TRUE(RunUntil(E(), [&] { return !tm.RunTimer; }));
    }

    std::mutex m;
    Reply answer;
    int firstTime = 0;
    std::optional<InternetTime> seenInEvent;
};

TEST_F(TimeManagerTest, ServesTheTimeServicesPacificDateAndRefreshesEveryRepeatTimer) {
    TimeManager& tm = Make();
    EXPECT_FALSE(tm.GetTime());
    FirstUpdate(tm);
    ASSERT_TRUE(tm.GetTime());
    EXPECT_EQ(tm.GetCurrentDay(), 5);
    EXPECT_EQ(tm.GetTime()->timeZone, "PST8PDT");
    EXPECT_TRUE(tm.GetTime()->dstActive);
    eng::DateTime now = tm.GetCurrentDateTime();
    EXPECT_EQ(now.Date(), (eng::DateTime{2024, 7, 5}));
    EXPECT_EQ(now.hour, 22);
    EXPECT_EQ(firstTime, 1);
    ASSERT_TRUE(seenInEvent) << "a listener of the first-time event must already see the time";
    EXPECT_EQ(seenInEvent->day, 5);
    EXPECT_EQ(requests.size(), 1u);

    // 29.9 seconds stay short of the 30 second period; the next 0.2 bring the total to 30.1 and
    // one more request.
    Advance(29.9, tm);
    EXPECT_EQ(requests.size(), 1u);
    Advance(0.2, tm);
    EXPECT_EQ(requests.size(), 2u);
    Advance(30.1, tm);
    EXPECT_EQ(requests.size(), 3u);
    EXPECT_EQ(firstTime, 1);
}

TEST_F(TimeManagerTest, HttpErrorCompletesWithoutATimeAndRefreshesAfterRepeatTimer) {
    TimeManager& tm = Make();
    FirstUpdate(tm);
    ASSERT_EQ(tm.GetCurrentDay(), 5);

    Answer(Text(500, "down"));
    Advance(30.1, tm);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(tm.isUpdatedAtLeastOnce);
    EXPECT_FALSE(tm.CachedTime);  // the failed answer replaces the old time
    EXPECT_FALSE(tm.GetTime());
    EXPECT_EQ(tm.GetCurrentDay(), 0);
    EXPECT_THROW((void)tm.GetCurrentDateTime(), std::runtime_error);

    // After an HTTP error the full period applies: nothing is asked at 29.8 seconds, and 0.3 more
    // cross the 30.
    Advance(29.8, tm);  // not TryAgainTime
    EXPECT_EQ(requests.size(), 2u);
    Advance(0.3, tm);
    EXPECT_EQ(requests.size(), 3u);
}

TEST_F(TimeManagerTest, UnreadableAnswersGiveNoTimeOrNoDate) {
    struct Case {
        std::string body;
        bool hasTime;
        int day;
    };
    // The day comes from its own field while GetCurrentDateTime needs the text, so an answer can
    // give day 4 and still have no usable date. A body that is not valid JSON gives neither.
    const std::vector<Case> cases = {
        {R"({"year": 2024, "day": 3, "dateTime": ""})", true, 3},        // no date to parse
        {R"({"day": 4, "dateTime": "tomorrow"})", true, 4},
        {R"({"day": 3, "dateTime": "2024-07-03T10:00:00")", false, 0},  // truncated
        {"", false, 0},
        {"<html>busy</html>", false, 0},
    };
    TimeManager& tm = Make();
    FirstUpdate(tm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Answer(Text(200, c.body));
        Advance(30.1, tm);
        EXPECT_EQ(tm.GetTime().has_value(), c.hasTime);
        EXPECT_EQ(tm.GetCurrentDay(), c.day);
        // Both kinds of bad answer, with and without a time, must end in the same exception text.
        try {
            (void)tm.GetCurrentDateTime();
            ADD_FAILURE() << "a date without a usable text";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Problem in getting time from internet");
        }
    }
}

TEST_F(TimeManagerTest, AnErrorInAnUpdateKeepsTheTimeAndRetriesAfterTryAgainTime) {
    TimeManager& tm = Make();
    FirstUpdate(tm);
    ASSERT_EQ(requests.size(), 1u);

    eng::Settings::Global().Set("net.timeout_seconds", "soon");  // the request cannot even be made
    Advance(30.1, tm);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "time update failed"));
    EXPECT_EQ(tm.GetCurrentDay(), 5);
    EXPECT_NEAR(tm.Timer, 25.0f, 0.15f);  // RepeatTimer - TryAgainTime, plus the frames after the failure
    EXPECT_EQ(requests.size(), 1u);

    // The setting is read again for each request, so the same manager recovers without being made
    // anew.
    eng::Settings::Global().Set("net.timeout_seconds", "5");
    Advance(4.9, tm);
    EXPECT_EQ(requests.size(), 1u);
    Advance(0.2, tm);
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(tm.GetCurrentDay(), 5);
    EXPECT_EQ(firstTime, 1);
}

TEST_F(TimeManagerTest, NoSecondUpdateStartsWhileOneIsInFlight) {
    eng::Settings::Global().Set("net.timeout_seconds", "0");  // no time limit: as long as the server takes
    TimeManager& tm = Make();
    FirstUpdate(tm);
    gate.Close();
    // Advance cannot be used here: it waits for RunTimer to fall, which the closed gate prevents.
    Seconds(30.1);
    ASSERT_TRUE(RunUntil(E(), [&] { return requests.size() == 2u; }));
    EXPECT_TRUE(tm.RunTimer);
    // Ten whole periods pass while the request hangs, and none of them may start another.
    Seconds(300.0);
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_TRUE(tm.RunTimer);

    gate.Open();
    ASSERT_TRUE(RunUntil(E(), [&] { return !tm.RunTimer; }));
    // Time spent in flight does not count towards the next period, which starts from zero once the
    // answer is in.
    EXPECT_EQ(tm.Timer, 0.0f);
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(tm.GetCurrentDay(), 5);
}

}  // namespace
