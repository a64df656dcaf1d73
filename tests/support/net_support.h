#pragma once
// Helpers for tests that talk to real HTTP servers on 127.0.0.1.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/engine.h"
#include "platform/net/http_server.h"

namespace testing_support {

// Ticks frames of `dt` (0: game time stands still) until `done` holds or `realSeconds`
// of wall-clock time have passed. Answers whether `done` held.
inline bool RunUntil(eng::Engine& e, const std::function<bool()>& done, float dt = 0.0f, double realSeconds = 10.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        e.Tick(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A server that records every request ("<name> <path>[?query]") into a log shared by
// several servers, so a test can check which servers were asked, in which order.
class RequestLog {
public:
    void Add(std::string entry) {
        std::lock_guard<std::mutex> lock(m_);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> entries() const {
        std::lock_guard<std::mutex> lock(m_);
        return entries_;
    }
    size_t size() const {
        std::lock_guard<std::mutex> lock(m_);
        return entries_.size();
    }

private:
    mutable std::mutex m_;
    std::vector<std::string> entries_;
};

// Holds handlers back until released (or the gate is destroyed).
class Gate {
public:
    ~Gate() { Open(); }
    void Open() {
        std::lock_guard<std::mutex> lock(m_);
        open_ = true;
        cv_.notify_all();
    }
    void Close() {
        std::lock_guard<std::mutex> lock(m_);
        open_ = false;
    }
    void Pass() {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = true;
};

inline std::string Describe(const std::string& name, const eng::HttpServerRequest& r) {
    std::string q;
    for (auto& [k, v] : r.query) q += (q.empty() ? "?" : "&") + k + "=" + v;
    return name + " " + r.path + q;
}

// The port of a server that was started and stopped: connections to it are refused.
inline int RefusedPort() {
    eng::HttpServer s;
    int port = s.Start();
    s.Stop();
    return port;
}

}  // namespace testing_support
