/*
 * Tests the connection check, the trace lookup and the time requests against real local HTTP
 * servers. Hosts come from global settings, which a test fills in before it makes a request or
 * starts a component. Static calls are run through Await, while the InternetUtils component is
 * driven by frames and watched through its overlay and its running routines. The servers log each
 * request on arrival, so the tests can also prove that a request was not sent. Handlers run
 * outside the test's thread, hence the mutexes and the gate.
 */
#include "services/internet_utils.h"

#include <gtest/gtest.h>

#include "network_time_fixture.h"
#include "platform/core/engine.h"
#include "services/time_manager.h"

namespace {

using testing_support::RunUntil;

class InternetUtilsTest : public testing_support::NetworkTimeTest {
protected:
    // The persistent utility object with its overlay as a child, as the start-up scene builds it.
    InternetUtils& MakeUtils(bool overlayActive) {
        InternetUtils* utils = nullptr;
        E().Build([&] {
            eng::Object& o = E().CreateObject("InternetUtils");
            eng::Object& ui = E().CreateObject("RetryConnectionUI", &o);
            // The starting state is chosen by the test to be the opposite of the expected result,
            // so a check that does nothing cannot pass.
            ui.SetActive(overlayActive);
            utils = &o.AddComponent<InternetUtils>();
            // Set in the same Build block as the component, before a frame can run Start and its
            // first check.
            utils->RetryConnectionUI = &ui;
            overlay = &ui;
        });
        return *utils;
    }
    // Counts the routines of the whole engine, so it tells that the check is over just in tests
    // where nothing else runs one. With a TimeManager present it would wait for that too.
    bool CheckDone() { return E().activeRoutineCount() == 0; }

    // Weak, so it does not keep the overlay alive or dangle once the engine is gone.
    eng::WeakRef<eng::Object> overlay;
};

TEST_F(InternetUtilsTest, TraceEndpointsAreAskedInOrderUntilOneAnswers) {
    // Four kinds of answer before the end of the list: an error status, a refused connection,
    // another error status and a good reply. The fifth host would also answer, so a search that
    // ran on would show up in the request log.
    std::vector<std::string> hosts = {
        Serve("A", "/cdn-cgi/trace", Text(503, "busy")).baseUrl(),
        "http://127.0.0.1:" + std::to_string(testing_support::RefusedPort()),
        Serve("C", "/cdn-cgi/trace", Text(404, "not here")).baseUrl(),
        Serve("D", "/cdn-cgi/trace", Text(200, "fl=1\nip=203.0.113.7\nloc=US\n")).baseUrl(),
        Serve("E", "/cdn-cgi/trace", Text(200, "ip=198.51.100.1")).baseUrl(),
    };
    SetTraceHosts(hosts);

    auto info = Await(InternetUtils::GetIPInfoAsync());
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, (InternetUtils::IPInfo{{"fl", "1"}, {"ip", "203.0.113.7"}, {"loc", "US"}}));
    // Only the first endpoint is asked for the JSON format; the refused one left no trace.
    EXPECT_EQ(requests.entries(),
              (std::vector<std::string>{"A /cdn-cgi/trace?format=json", "C /cdn-cgi/trace", "D /cdn-cgi/trace"}));
}

TEST_F(InternetUtilsTest, NoEndpointAnsweringGivesNone) {
    SetTraceHosts({Serve("A", "/cdn-cgi/trace", Text(500, "")).baseUrl(),
                   "http://127.0.0.1:" + std::to_string(testing_support::RefusedPort())});
    EXPECT_FALSE(Await(InternetUtils::GetIPInfoAsync()));
    // Two endpoints were tried but one request logged, since nothing listens on the refused port
    // to record it.
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(InternetUtilsTest, TraceAnswersAreParsedLineByLine) {
    // Read by the server's handler and changed by the test between requests, so both sides take
    // the mutex.
    std::string body;
    std::mutex m;
    SetTraceHosts({Serve("A", "/cdn-cgi/trace", [&](const eng::HttpServerRequest&) {
                       std::lock_guard<std::mutex> lock(m);
                       return eng::HttpServerReply{200, "text/plain", body};
                   }).baseUrl()});
    struct Case {
        std::string text;
        InternetUtils::IPInfo want;
    };
    // Each row pairs a raw answer with the map expected from it. In the first, `a=b=c` does not
    // split into exactly one key and one value, and `ip=2` overwrites `ip=1`.
    const std::vector<Case> cases = {
        {"a=b=c\nip=1\nloc=US\nip=2", {{"ip", "2"}, {"loc", "US"}}},  // a=b=c skipped, the later ip wins
        {"  \n fl=x\r\nip=9\r\n\n", {{"fl", "x\r"}, {"ip", "9"}}},     // only the whole text is trimmed
        {"noequals\n\n=v\nk=\n", {{"", "v"}, {"k", ""}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        {
            // The lock ends with this block. Held across the Await below, it would block the
            // handler that has to produce the awaited answer.
            std::lock_guard<std::mutex> lock(m);
            body = c.text;
        }
        auto info = Await(InternetUtils::GetIPInfoAsync());
        ASSERT_TRUE(info);  // an answer with no ip line is still an answer
        EXPECT_EQ(*info, c.want);
    }
}

TEST_F(InternetUtilsTest, AnswerWithoutIpStopsTheSearchAndShowsTheOverlay) {
    std::string firstAnswer = "fl=1\nloc=US\n";
    std::mutex m;
    SetTraceHosts({Serve("A", "/cdn-cgi/trace",
                         [&](const eng::HttpServerRequest&) {
                             std::lock_guard<std::mutex> lock(m);
                             return eng::HttpServerReply{200, "text/plain", firstAnswer};
                         }).baseUrl(),
                   Serve("B", "/cdn-cgi/trace", Text(200, "ip=198.51.100.1")).baseUrl()});
    InternetUtils& utils = MakeUtils(/*overlayActive=*/false);
    Frame();  // Start runs the first check
    ASSERT_TRUE(RunUntil(E(), [&] { return CheckDone(); }));
    EXPECT_TRUE(overlay->activeSelf());
    // The second host has an ip to offer but is not asked: a successful reply ends the search even
    // when it lacks the line the check needs.
    EXPECT_EQ(requests.entries(), (std::vector<std::string>{"A /cdn-cgi/trace?format=json"}));

    {
        std::lock_guard<std::mutex> lock(m);
        firstAnswer = "ip=203.0.113.7\n";
    }
    utils.CheckInternet();  // as the overlay's retry control does
    ASSERT_TRUE(RunUntil(E(), [&] { return CheckDone(); }));
    EXPECT_FALSE(overlay->activeSelf());
    // One request for each check: the retry was answered by the first host as well.
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(InternetUtilsTest, PeriodicCheckRunsAfterCheckIntervalAndNeverTwiceAtOnce) {
    SetTraceHosts({Serve("A", "/cdn-cgi/trace", [&](const eng::HttpServerRequest&) {
                       // The request is logged before the handler waits at the gate, so a hanging
                       // check already counts in `requests`.
                       gate.Pass();
                       return eng::HttpServerReply{200, "text/plain", "ip=1"};
                   }).baseUrl()});
    InternetUtils& utils = MakeUtils(/*overlayActive=*/true);
    Frame();
    ASSERT_TRUE(RunUntil(E(), [&] { return CheckDone(); }));
    EXPECT_FALSE(overlay->activeSelf());
    ASSERT_EQ(requests.size(), 1u);

    // Stops just short of the interval; the 0.2 s step below then crosses it. A check that came
    // early would be caught here.
    Seconds(29.9);
    EXPECT_EQ(requests.size(), 1u);
    // Closed before the interval runs out, so the second check hangs as soon as it reaches the
    // server.
    gate.Close();
    Seconds(0.2);  // Timer passes CheckInterval (strictly greater)
    ASSERT_TRUE(RunUntil(E(), [&] { return requests.size() == 2u; }));
    EXPECT_TRUE(utils.isChecking);
    // More than three intervals of game time pass while the request hangs, enough for several
    // checks if `isChecking` did not hold them back.
    Seconds(95.0);  // a hanging check holds back the next ones
    EXPECT_EQ(requests.size(), 2u);
    gate.Open();
    // Waits for the flag and not just for the reply, because the routine still has to resume and
    // finish.
    ASSERT_TRUE(RunUntil(E(), [&] { return !utils.isChecking; }));
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(InternetUtilsTest, OfflineStartSendsNothingAndTheFirstTimeUpdateHasNoTime) {
    // Must be set before the components run their first frame, as their first check and first
    // update happen there.
    eng::Settings::Global().Set("net.reachability", "offline");
    // Both servers are up and would answer, so the zero requests at the end come from the
    // reachability setting and not from a dead host.
    std::string host = Serve("T", "/api/Time/current/zone", Text(200, "{}")).baseUrl();
    eng::Settings::Global().Set("net.time_host", host);
    SetTraceHosts({Serve("A", "/cdn-cgi/trace", Text(200, "ip=1")).baseUrl()});

    MakeUtils(/*overlayActive=*/false);
    TimeManager* tm = nullptr;
    E().Build([&] { tm = &E().CreateObject("TimeManager").AddComponent<TimeManager>(); });
    int firstTime = 0;
    tm->OnTimeUpdatedForFirstTime.AddListener(this, [&] { ++firstTime; });

    Frame();
    EXPECT_TRUE(overlay->activeSelf());
    // A first update that fails still counts as an update and raises the event once, so listeners
    // waiting for it are not left hanging.
    EXPECT_TRUE(tm->isUpdatedAtLeastOnce);
    EXPECT_EQ(firstTime, 1);
    EXPECT_FALSE(tm->GetTime());
    EXPECT_EQ(tm->GetCurrentDay(), 0);
    // The accessors differ when no time is known: GetTime gives an empty result, GetCurrentDay
    // gives 0, and GetCurrentDateTime throws.
    try {
        (void)tm->GetCurrentDateTime();
        ADD_FAILURE() << "no error without a time";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Problem in getting time from internet");
    }

    Seconds(65.0);  // two refreshes and two checks, all without a request
    EXPECT_EQ(firstTime, 1);
    EXPECT_TRUE(overlay->activeSelf());
    // Asked directly with an address in hand, the request is still held back while offline.
    EXPECT_FALSE(Await(InternetUtils::GetTimeAsync(std::string("203.0.113.7"))));
    EXPECT_FALSE(Await(InternetUtils::GetTimeInfoAsync()));
    EXPECT_EQ(requests.size(), 0u);
}

TEST_F(InternetUtilsTest, TimeByAddressAsksWithTheEncodedTraceAddress) {
    // Echoes the address as the server decoded it, so the test sees what arrived after encoding
    // and decoding.
    std::string host = Serve("T", "/api/Time/current/ip", [](const eng::HttpServerRequest& r) {
                           auto ip = r.query.find("ipAddress");
                           return eng::HttpServerReply{200, "application/json",
                                                       R"({"day": 5, "timeZone": ")" + (ip == r.query.end() ? "" : ip->second) + "\"}"};
                       }).baseUrl();
    // The trailing slash must not double up with the one that starts the path, or the server would
    // find no handler.
    eng::Settings::Global().Set("net.time_host", host + "/");
    // A hostile trace answer cannot add parameters to the time request.
    SetTraceHosts({Serve("A", "/cdn-cgi/trace", Text(200, "ip=1.2.3.4&zone #x")).baseUrl()});

    auto t = Await(InternetUtils::GetTimeInfoAsync());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->day, 5);
    EXPECT_EQ(t->timeZone, "1.2.3.4&zone #x");
    EXPECT_EQ(requests.entries().back(), "T /api/Time/current/ip?ipAddress=1.2.3.4&zone #x");
    EXPECT_EQ(requests.size(), 2u);

    // An empty or absent address gives no result and sends nothing, so the count stays at the one
    // trace and one time request from above.
    EXPECT_FALSE(Await(InternetUtils::GetTimeAsync(std::string())));
    EXPECT_FALSE(Await(InternetUtils::GetTimeAsync(std::nullopt)));
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(InternetUtilsTest, ABadTimeAnswerIsDroppedWithOneLineNamingTheHostAndTheFault) {
    std::string body;
    std::mutex m;
    std::string host = Serve("T", "/api/Time/current/zone", [&](const eng::HttpServerRequest&) {
                           std::lock_guard<std::mutex> lock(m);
                           return eng::HttpServerReply{200, "application/json", body};
                       }).baseUrl();
    eng::Settings::Global().Set("net.time_host", host);
    struct Case {
        std::string answer;
        std::string fault;
    };
    // A marker placed in each non-empty bad answer, so a leak of the reply into the log can be
    // found by searching for it.
    const std::string secret = "SECRET-PART-OF-THE-ANSWER";
    // The faults go from the outside in: text that is not JSON, JSON that is not an object, then a
    // single field of the wrong type. In the third row `month` is fine, so the message must name
    // `year`.
    const std::vector<Case> cases = {
        {"<html>" + secret + "</html>", "not valid JSON (at byte 1)"},
        {"[\"" + secret + "\"]", "not a JSON object"},
        {R"({"year": ")" + secret + R"(", "month": 7})", "field 'year' is not a whole number in range"},
        {R"({"year": 2024, "dstActive": "yes", "timeZone": ")" + secret + R"("})",
         "field 'dstActive' is not true or false"},
        {"", "it is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        {
            std::lock_guard<std::mutex> lock(m);
            body = c.answer;
        }
        // Cleared for each row, so the single entry expected below belongs to this answer.
        log.Clear();
        EXPECT_FALSE(Await(InternetUtils::GetCaliforniaTimeInfoAsync()));
        // An ASSERT, because the next line reads the first entry and there must be one.
        ASSERT_EQ(log.entries().size(), 1u);
        const std::string& line = log.entries()[0].text;
        EXPECT_NE(line.find("the time answer from " + host + " was dropped: " + c.fault), std::string::npos) << line;
        EXPECT_EQ(line.find(secret), std::string::npos) << "the answer itself is never logged";
    }
    {
        std::lock_guard<std::mutex> lock(m);
        // Just two fields are given: those left out do not make an answer bad, and a good one logs
        // nothing.
        body = R"({"year": 2024, "dstActive": true})";
    }
    log.Clear();
    auto t = Await(InternetUtils::GetCaliforniaTimeInfoAsync());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->year, 2024);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(InternetUtilsTest, EngineShutdownWithACheckAndATimeUpdateInFlightIsClean) {
    // Closed before anything is started, so both requests are sure to be unanswered when the
    // engine goes.
    gate.Close();
    SetTraceHosts({Serve("A", "/cdn-cgi/trace", [&](const eng::HttpServerRequest&) {
                       gate.Pass();
                       return eng::HttpServerReply{200, "text/plain", "ip=1"};
                   }).baseUrl()});
    eng::Settings::Global().Set("net.time_host", Serve("T", "/api/Time/current/zone", [&](const eng::HttpServerRequest&) {
                                                       gate.Pass();
                                                       return eng::HttpServerReply{200, "application/json", "{}"};
                                                   }).baseUrl());
    InternetUtils& utils = MakeUtils(/*overlayActive=*/false);
    eng::WeakRef<InternetUtils> utilsRef(&utils);
    E().Build([&] { E().CreateObject("TimeManager").AddComponent<TimeManager>(); });
    Frame();
    // Requests are logged on arrival, so a count of two means that both servers hold one and both
    // routines are waiting.
    ASSERT_TRUE(RunUntil(E(), [&] { return requests.size() == 2u; }));
    EXPECT_EQ(E().activeRoutineCount(), 2u);
    // The awaiting routines and the client go with the engine; nothing completes later.
    engine.reset();
    // The component went with its engine, although its check never completed.
    EXPECT_FALSE(utilsRef);
    // Released after the engine is gone, so the replies now have no waiting routine to resume.
    gate.Open();
    // A new engine is run for a few frames to show that nothing left from the old one acts on it
    // or sends another request.
    engine = std::make_unique<eng::Engine>();
    Frames(3);
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(InternetUtilsTest, FirstInstanceWinsAndSurvivesSceneLoads) {
    E().RegisterScene(0, "A", [](eng::Engine&) {});
    E().RegisterScene(1, "B", [](eng::Engine&) {});
    E().LoadSceneNow(0);
    // Offline keeps the checks from needing servers, as this test is about object lifetime.
    eng::Settings::Global().Set("net.reachability", "offline");
    InternetUtils& first = MakeUtils(false);
    eng::Object& second = E().CreateObject("InternetUtils (2)");
    second.AddComponent<InternetUtils>();
    eng::WeakRef<eng::Object> secondRef(second);
    Frame();
    EXPECT_EQ(InternetUtils::Instance(), &first);
    // The whole duplicate object is gone, not just its component.
    EXPECT_FALSE(secondRef);
    E().LoadScene(1);
    Frames(2);
    EXPECT_EQ(InternetUtils::Instance(), &first);
}

}  // namespace
