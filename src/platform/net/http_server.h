#pragma once
// A small HTTP server on 127.0.0.1, for the local stand-in of the outside services
// and for tests: GET only, one request per connection. One thread reads every
// connection without blocking on any, so slow clients cost a socket each and are
// dropped when their time for the whole request is over (408); whole requests go
// to a bounded pool of workers with a bounded queue (past it: 503). Handlers run on
// the workers, not on the engine's main thread: they must not touch scene objects.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace eng {

struct HttpServerRequest {
    std::string path;
    std::map<std::string, std::string> query;  // decoded query parameters
    std::string remoteAddress;
};

struct HttpServerReply {
    int status = 200;
    std::string contentType = "text/plain";
    std::string body;
    std::map<std::string, std::string> headers = {};  // more response headers ("Content-Encoding")
};

class HttpServer {
public:
    using Handler = std::function<HttpServerReply(const HttpServerRequest&)>;

    struct Limits {
        double requestSeconds = 5.0;  // for a connection's whole request head; also for writing its answer
        int workers = 8;              // handlers running at once
        int queuedRequests = 64;      // whole requests waiting for a worker
        int maxConnections = 512;     // connections being read at once; more are refused (503)
    };

    HttpServer();
    explicit HttpServer(Limits limits);
    ~HttpServer();  // stops the server
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Answers GET requests for exactly this path (any query).
    void Get(const std::string& path, Handler handler);
    // Binds 127.0.0.1 on `port` (0: a free port), serves on a background thread and
    // returns the bound port. Throws when the port cannot be bound.
    int Start(int port = 0);
    // Blocks until Stop is called (from another thread or a signal handler's helper).
    void Wait();
    void Stop();
    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace eng
