#pragma once
// The HTTP client: GET requests on libcurl's multi interface, stepped once per frame
// by the engine (PreUpdate), so a request never blocks a frame. A request sent in
// one frame completes in the PreUpdate phase of a later frame, on the main thread:
// its operation's `completed` event is raised and its Future becomes ready, so a
// routine awaiting it resumes in the routine phase of that same frame.
//
// TLS peers are verified (certificate chain and host name) against the system's
// certificate store; only http and https are spoken, redirects included. Every
// request has a time limit (setting "net.timeout_seconds") and a size limit on its
// answer, counted after decompression (setting "net.max_body_bytes", 1 MiB), so an
// answer can cost neither unbounded memory nor a long frame, and parsing it is bounded.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/core/task.h"

namespace eng {

enum class HttpResult {
    InProgress,
    Success,          // a response arrived and its status is not an error (below 400)
    ConnectionError,  // DNS, refused or reset connection, TLS or certificate failure, bad URL
    Timeout,          // no complete response within the time limit
    HttpError,        // a response with an error status (400 and above); body and status are kept
    TooLarge,         // the answer (unpacked) passed the size limit; its body is dropped
};
const char* ToString(HttpResult r);

struct HttpResponse {
    HttpResult result = HttpResult::InProgress;
    long status = 0;     // HTTP status, 0 without a response
    std::string body;    // the response text (also for an HttpError)
    std::string error;   // what went wrong, for the log; empty on success
    bool succeeded() const { return result == HttpResult::Success; }
};

// One request. Shared by the client and whoever waits for it; released when both let go.
class HttpOperation {
public:
    explicit HttpOperation(std::string url);
    const std::string& url() const { return url_; }
    bool isDone() const { return response_.result != HttpResult::InProgress; }
    const HttpResponse& response() const { return response_; }
    Future<HttpResponse> future() const { return promise_.GetFuture(); }
    // Raised once, on the main thread, when the request has finished in any way.
    Event<> completed;

private:
    friend class HttpClient;
    void Complete(HttpResponse r);
    std::string url_;
    HttpResponse response_;
    Promise<HttpResponse> promise_;
};

class HttpClient : public EngineSystem {
public:
    // The engine's client, installed on first use. Install it before the first frame
    // (app start-up does) when a system hook may be the first to send a request.
    static HttpClient& Of(Engine& engine);

    HttpClient();
    ~HttpClient() override;

    // Starts a GET with the time limit of the setting "net.timeout_seconds" (10).
    std::shared_ptr<HttpOperation> Get(const std::string& url);
    // timeoutSeconds <= 0 (or beyond about 24 days): no time limit; below 1 ms counts as 1 ms.
    // The size limit is the setting "net.max_body_bytes" (1 MiB) when the request starts.
    std::shared_ptr<HttpOperation> Get(const std::string& url, float timeoutSeconds);
    static constexpr size_t kDefaultMaxBodyBytes = 1024 * 1024;
    size_t inFlight() const;
    // From now on each frame first lets the requests to this machine's hosts
    // (127.0.0.1, localhost) finish, waiting at most `maxSeconds` of wall time (0:
    // never waits). A headless run, whose clock runs much faster than the wall, then
    // gets each local answer in the frame after the one that asked, every time.
    void WaitForLocalHosts(double maxSeconds);

    void PreUpdate() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Percent-encodes everything but the unreserved characters (A-Z a-z 0-9 - . _ ~),
// for a value placed in a URL.
std::string UrlEncode(std::string_view text);

}  // namespace eng
