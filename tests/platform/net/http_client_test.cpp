#include "platform/net/http_client.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "platform/core/settings.h"
#include "support/engine_fixture.h"
#include "support/net_support.h"

namespace {

using testing_support::Gate;
using testing_support::RunUntil;

class HttpClientTest : public testing_support::EngineTest {
protected:
    HttpClientTest() {
        server.Get("/ok", [](const eng::HttpServerRequest&) { return eng::HttpServerReply{200, "text/plain", "hello"}; });
        server.Get("/missing", [](const eng::HttpServerRequest&) { return eng::HttpServerReply{404, "text/plain", "no such page"}; });
        server.Get("/broken", [](const eng::HttpServerRequest&) { return eng::HttpServerReply{500, "text/plain", "oops"}; });
        server.Get("/held", [this](const eng::HttpServerRequest&) {
            gate.Pass();
            return eng::HttpServerReply{200, "text/plain", "released"};
        });
        server.Start();
    }
    ~HttpClientTest() override { eng::Settings::Global().Clear(); }

    eng::HttpResponse Fetch(const std::string& url, float timeout = 5.0f) {
        auto op = eng::HttpClient::Of(E()).Get(url, timeout);
        EXPECT_TRUE(RunUntil(E(), [&] { return op->isDone(); }));
        return op->response();
    }

    eng::HttpServer server;
    Gate gate;  // after the server: opened (and handlers freed) before the server stops
};

TEST_F(HttpClientTest, ResultKindsStatusAndBody) {
    struct Case {
        std::string url;
        eng::HttpResult result;
        long status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {server.baseUrl() + "/ok", eng::HttpResult::Success, 200, "hello"},
        {server.baseUrl() + "/missing", eng::HttpResult::HttpError, 404, "no such page"},
        {server.baseUrl() + "/broken", eng::HttpResult::HttpError, 500, "oops"},
        {"http://127.0.0.1:" + std::to_string(testing_support::RefusedPort()) + "/ok", eng::HttpResult::ConnectionError, 0, ""},
        {"http://[::1/", eng::HttpResult::ConnectionError, 0, ""},  // malformed
        {"ftp://127.0.0.1/file", eng::HttpResult::ConnectionError, 0, ""},  // only http and https are spoken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        eng::HttpResponse r = Fetch(c.url);
        EXPECT_EQ(r.result, c.result) << r.error;
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.succeeded(), c.result == eng::HttpResult::Success);
        EXPECT_EQ(r.error.empty(), c.result == eng::HttpResult::Success);
    }
    EXPECT_EQ(eng::HttpClient::Of(E()).inFlight(), 0u);
}

TEST_F(HttpClientTest, FramesRunWhileARequestIsPendingAndItCompletesOnTheMainThreadLater) {
    gate.Close();
    auto op = eng::HttpClient::Of(E()).Get(server.baseUrl() + "/held", 10.0f);
    long long sentFrame = eng::Time::frameCount();
    int completions = 0;
    std::thread::id completedOn;
    long long completedFrame = -1;
    op->completed.AddListener(this, [&] {
        ++completions;
        completedOn = std::this_thread::get_id();
        completedFrame = eng::Time::frameCount();
    });
    Frames(30);
    EXPECT_FALSE(op->isDone()) << "a frame waited for the server";
    EXPECT_EQ(eng::HttpClient::Of(E()).inFlight(), 1u);

    gate.Open();
    ASSERT_TRUE(RunUntil(E(), [&] { return op->isDone(); }));
    Frames(3);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedOn, std::this_thread::get_id());
    EXPECT_GT(completedFrame, sentFrame);
    EXPECT_EQ(op->response().body, "released");
}

TEST_F(HttpClientTest, SlowServerEndsInTimeoutFromTheSetting) {
    gate.Close();
    eng::Settings::Global().Set("net.timeout_seconds", "0.3");
    auto op = eng::HttpClient::Of(E()).Get(server.baseUrl() + "/held");
    ASSERT_TRUE(RunUntil(E(), [&] { return op->isDone(); }));
    EXPECT_EQ(op->response().result, eng::HttpResult::Timeout);
    gate.Open();
}

TEST_F(HttpClientTest, AnyPositiveTimeLimitIsKeptAndOnlyZeroOrLessMeansNone) {
    gate.Close();
    // Below a millisecond is still a limit, and a limit too large to count is none.
    auto tiny = eng::HttpClient::Of(E()).Get(server.baseUrl() + "/held", 0.0004f);
    ASSERT_TRUE(RunUntil(E(), [&] { return tiny->isDone(); }, 0.0f, 3.0));
    EXPECT_EQ(tiny->response().result, eng::HttpResult::Timeout);
    auto huge = eng::HttpClient::Of(E()).Get(server.baseUrl() + "/held", std::numeric_limits<float>::infinity());
    auto none = eng::HttpClient::Of(E()).Get(server.baseUrl() + "/held", 0.0f);
    Frames(20);
    EXPECT_FALSE(huge->isDone());
    EXPECT_FALSE(none->isDone());
    gate.Open();
    ASSERT_TRUE(RunUntil(E(), [&] { return huge->isDone() && none->isDone(); }));
    EXPECT_EQ(huge->response().body, "released");
    EXPECT_EQ(none->response().body, "released");
}

TEST_F(HttpClientTest, RoutineAwaitsTheFutureAndResumesAfterCompletion) {
    std::string body;
    bool resumed = false;
    auto routine = [&]() -> eng::Task<> {
        eng::Future<eng::HttpResponse> f = eng::HttpClient::Of(E()).Get(server.baseUrl() + "/ok", 5.0f)->future();
        eng::HttpResponse r = co_await f;
        body = r.body;
        resumed = true;
    };
    E().StartRoutine(routine());
    EXPECT_FALSE(resumed);
    ASSERT_TRUE(RunUntil(E(), [&] { return resumed; }));
    EXPECT_EQ(body, "hello");
}

TEST_F(HttpClientTest, EngineShutdownWithARequestInFlightIsClean) {
    gate.Close();
    auto op = eng::HttpClient::Of(E()).Get(server.baseUrl() + "/held", 10.0f);
    Frames(2);
    engine.reset();  // the client goes with its engine; the operation stays unfinished
    EXPECT_FALSE(op->isDone());
    gate.Open();
    engine = std::make_unique<eng::Engine>();
}

TEST(UrlEncode, KeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(eng::UrlEncode("203.0.113.7"), "203.0.113.7");
    EXPECT_EQ(eng::UrlEncode("2001:db8::1"), "2001%3Adb8%3A%3A1");
    EXPECT_EQ(eng::UrlEncode("1.2.3.4&timeZone=UTC #\n"), "1.2.3.4%26timeZone%3DUTC%20%23%0A");
    EXPECT_EQ(eng::UrlEncode("a-b_c~d"), "a-b_c~d");
}

}  // namespace
