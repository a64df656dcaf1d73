#pragma once
// Where a launch's start-up time goes: spans of work, timed from the moment main
// began, kept in memory and logged once (setting "log.startup_phases") when the menu
// first takes input. Safe from any thread, so work done beside the main thread shows
// as its own span.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class StartupClock {
public:
    struct Span {
        std::string name;
        double beginMs = 0.0;  // since Begin()
        double endMs = 0.0;
        bool mainThread = true;
    };

    // main's first line; later calls change nothing.
    static void Begin();
    // Milliseconds since Begin() (0 before it).
    static double Now();
    // A moment rather than a span.
    static void Mark(std::string_view name);
    static void Add(std::string_view name, double beginMs, double endMs);
    static std::vector<Span> Spans();
    // The spans as log lines, once per launch (nothing before Begin); `enabled` false
    // only forgets them. Spans added afterwards are not kept.
    static void Report(bool enabled);

    // Times its own life as one span.
    class Scope {
    public:
        explicit Scope(std::string_view name) : name_(name), begin_(Now()) {}
        ~Scope() { Add(name_, begin_, Now()); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::string name_;
        double begin_;
    };
};

}  // namespace eng
