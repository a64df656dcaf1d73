/*
 * Answers the time and trace routes from a local clock. Install copies the object into the two
 * time handlers; each request then asks Now for the Pacific time and turns it into JSON with
 * TimeJson, while the trace route needs no clock of its own.
 */
#include "services/time_service_stand_in.h"

#include <fmt/format.h>

#include "platform/net/json_record.h"
#include "services/internet_time.h"

namespace {
// Indexed by DayOfWeek(), so the order must keep Sunday at 0.
constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
}

TimeServiceStandIn::TimeServiceStandIn(std::optional<eng::DateTime> at)
    : at_(at), started_(std::chrono::steady_clock::now()) {}

eng::PacificTime TimeServiceStandIn::Now() const {
    // Without a fixed start, the time is read from the machine clock at each call.
    if (!at_) return eng::PacificTime::FromUnixMilliseconds(eng::Clock::UnixMillisecondsNow());
    // The steady clock measures only elapsed time, so changing the machine's clock does not move a
    // fixed start.
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
    eng::PacificTime p;
    p.local = at_->AddMilliseconds(elapsed.count());
    // Worked out from the advanced time, not from the start, so it matches the moment being
    // reported.
    p.dstActive = eng::PacificTime::IsDaylightSaving(p.local);
    return p;
}

std::string TimeServiceStandIn::TimeJson(const eng::PacificTime& t) {
    const eng::DateTime& d = t.local;
    InternetTime r;
    r.year = d.year;
    r.month = d.month;
    r.day = d.day;
    r.hour = d.hour;
    r.minute = d.minute;
    r.seconds = d.second;
    r.milliSeconds = d.millisecond;
    // Seven fraction digits, as the service writes them.
    r.dateTime = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}0000", d.year, d.month, d.day, d.hour, d.minute,
                             d.second, d.millisecond);
    // Month first, padded with zeros: day 4 of month 7 begins 07/04.
    r.date = fmt::format("{:02}/{:02}/{:04}", d.month, d.day, d.year);
    r.time = fmt::format("{:02}:{:02}", d.hour, d.minute);
    r.timeZone = "PST8PDT";
    r.dstActive = t.dstActive;

    eng::JsonObjectWriter w;
    r.VisitFields([&](const char* key, auto& field) {
        w.Write(key, field);
        // The weekday is added by hand right after timeZone, so it appears only if VisitFields
        // passes a key with exactly that name.
        if (std::string_view(key) == "timeZone") w.Write("dayOfWeek", kDayNames[d.DayOfWeek()]);
    });
    return w.Text();
}

std::string TimeServiceStandIn::TraceText(const std::string& remoteAddress) {
    // Dividing by a floating-point 1000.0 keeps the milliseconds: 1500 gives 1.500.
    auto ts = static_cast<double>(eng::Clock::UnixMillisecondsNow()) / 1000.0;
    return fmt::format(
        "fl=0f0\nh=127.0.0.1\nip={}\nts={:.3f}\nvisit_scheme=http\nuag=tarnwick\ncolo=LCL\nsliver=none\nhttp=http/1.1\n"
        "loc=XX\ntls=off\nsni=off\nwarp=off\ngateway=off\nrbi=off\nkex=none\n",
        remoteAddress, ts);
}

void TimeServiceStandIn::Install(eng::HttpServer& server) const {
    // The copy carries the same start values, so both time routes and this object report the same
    // running time.
    TimeServiceStandIn clock = *this;
    server.Get("/api/Time/current/zone", [clock](const eng::HttpServerRequest& req) {
        auto zone = req.query.find("timeZone");
        // Only the exact text PST8PDT is accepted; a missing or different zone gets a 400.
        if (zone == req.query.end() || zone->second != "PST8PDT")
            return eng::HttpServerReply{400, "application/json", "\"Invalid Timezone\""};
        return eng::HttpServerReply{200, "application/json", TimeJson(clock.Now())};
    });
    server.Get("/api/Time/current/ip", [clock](const eng::HttpServerRequest& req) {
        auto ip = req.query.find("ipAddress");
        // A missing key and an empty value are refused alike; other text is accepted without being
        // examined.
        if (ip == req.query.end() || ip->second.empty())
            return eng::HttpServerReply{400, "application/json", "\"Invalid IpAddress\""};
        return eng::HttpServerReply{200, "application/json", TimeJson(clock.Now())};
    });
    server.Get("/cdn-cgi/trace", [](const eng::HttpServerRequest& req) {
        return eng::HttpServerReply{200, "text/plain", TraceText(req.remoteAddress)};
    });
}
