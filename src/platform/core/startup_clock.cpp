/*
 * Collects the timed spans of a launch in one list behind a mutex and logs them once. Begin fixes
 * the zero point and the main thread; before it, Now gives 0, and Add and Report do nothing. Mark
 * goes through Add, which stops storing once Report has taken the list or the limit is reached.
 */
#include "platform/core/startup_clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/core/log.h"

namespace eng {

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kMaxSpans = 200;

struct State {
    std::mutex mutex;
    std::vector<StartupClock::Span> spans;
    std::thread::id mainThread;
    bool reported = false;
};

State& Shared() {
    static State s;
    return s;
}

std::atomic<bool> g_begun{false};
std::atomic<Clock::rep> g_begin{0};

}  // namespace

void StartupClock::Begin() {
    bool expected = false;
    // The exchange succeeds for one caller alone, so a second Begin cannot move the zero point.
    if (!g_begun.compare_exchange_strong(expected, true)) return;
    g_begin = Clock::now().time_since_epoch().count();
    std::lock_guard<std::mutex> lock(Shared().mutex);
    Shared().mainThread = std::this_thread::get_id();
}

double StartupClock::Now() {
    if (!g_begun) return 0.0;
    const Clock::duration since = Clock::now().time_since_epoch() - Clock::duration(g_begin.load());
    return std::chrono::duration<double, std::milli>(since).count();
}

void StartupClock::Mark(std::string_view name) {
    const double t = Now();
    Add(name, t, t);
}

void StartupClock::Add(std::string_view name, double beginMs, double endMs) {
    if (!g_begun) return;
    State& s = Shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A launch that never reaches the menu (a tool, a long simulation) keeps only its start.
    if (s.reported || s.spans.size() >= kMaxSpans) return;
    s.spans.push_back({std::string(name), beginMs, endMs, std::this_thread::get_id() == s.mainThread});
}

std::vector<StartupClock::Span> StartupClock::Spans() {
    std::lock_guard<std::mutex> lock(Shared().mutex);
    return Shared().spans;
}

void StartupClock::Report(bool enabled) {
    if (!g_begun) return;
    std::vector<Span> spans;
    {
        State& s = Shared();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.reported) return;
        s.reported = true;
        // Taken out under the lock and logged after its release, so a thread calling Add does not
        // wait for the log.
        spans.swap(s.spans);
    }
    if (!enabled) return;
    for (const Span& sp : spans) {
        // Mark passes the same time twice, so equal ends mean a moment; 12.0 and 15.5 would log a
        // length of 3.5 ms.
        if (sp.endMs == sp.beginMs)
            Log::Infof("Start-up: {} at {:.1f} ms", sp.name, sp.beginMs);
        else
            Log::Infof("Start-up: {} {:.1f} to {:.1f} ms ({:.1f} ms{})", sp.name, sp.beginMs, sp.endMs,
                       sp.endMs - sp.beginMs, sp.mainThread ? "" : ", worker");
    }
}

}  // namespace eng
