#pragma once
// A local stand-in for the time service and the IP-trace endpoints, so the game
// can run offline and tests have real servers to talk to. It answers
//   /api/Time/current/zone?timeZone=PST8PDT   the Pacific time, in the service's JSON shape
//   /api/Time/current/ip?ipAddress=<a>        the same (every address is taken to be Pacific)
//   /cdn-cgi/trace                            key=value lines with ip=<the caller's address>
// The time is the machine clock converted to the Pacific zone, or a fixed Pacific
// wall-clock start that then advances in real time.
#include <chrono>
#include <optional>
#include <string>

#include "platform/core/date_time.h"
#include "platform/net/http_server.h"

class TimeServiceStandIn {
public:
    explicit TimeServiceStandIn(std::optional<eng::DateTime> at = std::nullopt);

    // Adds the three routes to `server` (which must outlive nothing of this object:
    // the handlers keep their own copy of the clock).
    void Install(eng::HttpServer& server) const;

    eng::PacificTime Now() const;
    static std::string TimeJson(const eng::PacificTime& t);
    static std::string TraceText(const std::string& remoteAddress);

private:
    std::optional<eng::DateTime> at_;
    std::chrono::steady_clock::time_point started_;
};
