/*
 * Runs the HTTP client against servers in the same process and checks what each request ends in:
 * result kind, status, body and error text. Get starts a request and returns an operation at once;
 * it finishes during a later frame, so the tests run frames until it is done. A gate holds back
 * the answer of one path, which lets tests look at pending, timed-out and abandoned requests.
 */
#include "platform/net/http_client.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <array>
#include <cstdio>
#include <limits>
#include <thread>

#include "platform/core/settings.h"
#include "platform/net/http_server.h"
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
        // Keeps the request open for as long as a test has the gate closed.
        server.Get("/held", [this](const eng::HttpServerRequest&) {
            gate.Pass();
            return eng::HttpServerReply{200, "text/plain", "released"};
        });
        server.Start();
    }
    // Settings are shared by the whole process; a time or size limit set by one test would carry
    // over to the next.
    ~HttpClientTest() override { eng::Settings::Global().Clear(); }

    // Runs frames until the request ends, so a test can use it like a blocking call. The time
    // limit is passed explicitly and does not come from the settings.
    eng::HttpResponse Fetch(const std::string& url, float timeout = 5.0f) {
        auto op = eng::HttpClient::Of(E()).Get(url, timeout);
        EXPECT_TRUE(RunUntil(E(), [&] { return op->isDone(); }));
        return op->response();
    }

    eng::HttpServer server;
    Gate gate;  // after the server: opened (and handlers freed) before the server stops
};

// `bytes` zero bytes, gzip-compressed (about a thousandth of the size).
std::string GzipOfZeros(size_t bytes) {
    // Needs a shell with head and gzip. If they fail the result is empty, which the caller's check
    // of the size catches.
    std::string cmd = "head -c " + std::to_string(bytes) + " /dev/zero | gzip -9 -c";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    if (!p) return out;
    std::array<char, 65536> buf{};
    // Appends exactly the bytes read, since the compressed data may contain zero bytes; a read of
    // nothing ends the loop.
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
    pclose(p);
    return out;
}

// The highest resident size of the process so far, in kilobytes on Linux.
long PeakResidentKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The limit counts the unpacked answer: neither a large answer nor a small
// compressed one that unpacks to 64 MiB may be held (or take the frame).
TEST_F(HttpClientTest, AnswersPastTheSizeLimitFailAndAreNeverHeld) {
    const std::string bomb = GzipOfZeros(64u << 20);
    ASSERT_GT(bomb.size(), 1000u);
    ASSERT_LT(bomb.size(), 200'000u) << "the compressed answer is far below the limit";
    eng::HttpServer big;
    // Types the server does not compress on its own: the large answer announces its
    // length, the bomb only its 64 KiB.
    big.Get("/large", [](const eng::HttpServerRequest&) {
        // 4 MiB, four times the default limit of 1,048,576 bytes.
        return eng::HttpServerReply{200, "application/octet-stream", std::string(4u << 20, 'x')};
    });
    // Held by reference: the string is declared before the server and so outlives it. The header
    // is set by hand because the body is already compressed.
    big.Get("/bomb", [&bomb](const eng::HttpServerRequest&) {
        return eng::HttpServerReply{200, "application/octet-stream", bomb, {{"Content-Encoding", "gzip"}}};
    });
    big.Get("/limit", [](const eng::HttpServerRequest&) {
        return eng::HttpServerReply{200, "text/plain", std::string(eng::HttpClient::kDefaultMaxBodyBytes, 'y')};
    });
    big.Start();

    for (const char* path : {"/large", "/bomb"}) {
        SCOPED_TRACE(path);
        // The counts below must cover this path's request alone.
        log.Clear();
        eng::HttpResponse r = Fetch(big.baseUrl() + path + "?ip=10.0.0.1");
        EXPECT_EQ(r.result, eng::HttpResult::TooLarge) << r.error;
        EXPECT_FALSE(r.succeeded());
        EXPECT_TRUE(r.body.empty());
        EXPECT_NE(r.error.find("larger than 1048576 bytes (net.max_body_bytes)"), std::string::npos) << r.error;
        EXPECT_EQ(log.Count(big.baseUrl() + path + ": the answer is larger than 1048576 bytes"), 1);
        EXPECT_EQ(log.Count("10.0.0.1"), 0) << "the query stays out of the log";
    }
    // The bomb once more, measured alone: the 64 MiB it unpacks to is never held.
    const long before = PeakResidentKb();
    EXPECT_EQ(Fetch(big.baseUrl() + "/bomb").result, eng::HttpResult::TooLarge);
    EXPECT_LT(PeakResidentKb() - before, 16 * 1024);

    // The limit is inclusive: a body of exactly that size still succeeds.
    eng::HttpResponse atLimit = Fetch(big.baseUrl() + "/limit");
    EXPECT_EQ(atLimit.result, eng::HttpResult::Success) << atLimit.error;
    EXPECT_EQ(atLimit.body.size(), eng::HttpClient::kDefaultMaxBodyBytes);
    // Takes effect on the next request of the same client.
    eng::Settings::Global().Set("net.max_body_bytes", "1000");
    EXPECT_EQ(Fetch(big.baseUrl() + "/limit").result, eng::HttpResult::TooLarge) << "the limit is a setting";
}

TEST_F(HttpClientTest, ResultKindsStatusAndBody) {
    struct Case {
        std::string url;
        eng::HttpResult result;
        // Stays 0 when no HTTP answer arrived.
        long status;
        std::string body;
    };
    // An HTTP error keeps the server's status and body; a connection error has neither, only an
    // error text.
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
    // Failed requests must leave the count as well as successful ones.
    EXPECT_EQ(eng::HttpClient::Of(E()).inFlight(), 0u);
}

TEST_F(HttpClientTest, FramesRunWhileARequestIsPendingAndItCompletesOnTheMainThreadLater) {
    // Closed before the request goes out, or the answer could arrive before the pending state is
    // looked at.
    gate.Close();
    auto op = eng::HttpClient::Of(E()).Get(server.baseUrl() + "/held", 10.0f);
    long long sentFrame = eng::Time::frameCount();
    int completions = 0;
    std::thread::id completedOn;
    long long completedFrame = -1;
    // Adding the listener after Get misses nothing, because completion comes only while a later
    // frame runs.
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
    // Gives a second completion the chance to show up before the count is checked.
    Frames(3);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedOn, std::this_thread::get_id());
    EXPECT_GT(completedFrame, sentFrame);
    EXPECT_EQ(op->response().body, "released");
}

TEST_F(HttpClientTest, SlowServerEndsInTimeoutFromTheSetting) {
    gate.Close();
    eng::Settings::Global().Set("net.timeout_seconds", "0.3");
    // No limit is passed, so the 0.3 seconds from the settings apply.
    auto op = eng::HttpClient::Of(E()).Get(server.baseUrl() + "/held");
    ASSERT_TRUE(RunUntil(E(), [&] { return op->isDone(); }));
    EXPECT_EQ(op->response().result, eng::HttpResult::Timeout);
    // The client has given up, but the handler still waits at the gate and needs this to return.
    gate.Open();
}

TEST_F(HttpClientTest, AnyPositiveTimeLimitIsKeptAndOnlyZeroOrLessMeansNone) {
    gate.Close();
    // Below a millisecond is still a limit, and a limit too large to count is none.
    auto tiny = eng::HttpClient::Of(E()).Get(server.baseUrl() + "/held", 0.0004f);
    // 0.0004 s is 0.4 ms. Cut to whole milliseconds it would be 0, which stands for no limit, and
    // the request would never time out.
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
    // The coroutine reaches its captures through this lambda object, so the lambda is kept in a
    // variable that lives until the routine has finished.
    auto routine = [&]() -> eng::Task<> {
        eng::Future<eng::HttpResponse> f = eng::HttpClient::Of(E()).Get(server.baseUrl() + "/ok", 5.0f)->future();
        eng::HttpResponse r = co_await f;
        body = r.body;
        resumed = true;
    };
    E().StartRoutine(routine());
    // The routine has been started but cannot be past its co_await: the answer is delivered only
    // by a later frame.
    EXPECT_FALSE(resumed);
    ASSERT_TRUE(RunUntil(E(), [&] { return resumed; }));
    EXPECT_EQ(body, "hello");
}

TEST_F(HttpClientTest, EngineShutdownWithARequestInFlightIsClean) {
    gate.Close();
    auto op = eng::HttpClient::Of(E()).Get(server.baseUrl() + "/held", 10.0f);
    Frames(2);
    engine.reset();  // the client goes with its engine; the operation stays unfinished
    // The test still holds the operation, so it can be read after the engine is gone.
    EXPECT_FALSE(op->isDone());
    gate.Open();
    // Leaves the fixture with an engine again for the rest of the test's life.
    engine = std::make_unique<eng::Engine>();
}

TEST(UrlEncode, KeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(eng::UrlEncode("203.0.113.7"), "203.0.113.7");
    EXPECT_EQ(eng::UrlEncode("2001:db8::1"), "2001%3Adb8%3A%3A1");
    // Escaping "&" and "=" keeps a value from adding parameters of its own to a query. Each
    // escaped byte becomes "%" and two upper-case hex digits, so the newline gives %0A.
    EXPECT_EQ(eng::UrlEncode("1.2.3.4&timeZone=UTC #\n"), "1.2.3.4%26timeZone%3DUTC%20%23%0A");
    EXPECT_EQ(eng::UrlEncode("a-b_c~d"), "a-b_c~d");
}

}  // namespace
