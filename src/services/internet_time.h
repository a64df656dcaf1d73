#pragma once
// The time service's answer, read from its JSON by field name.
#include <string>

struct InternetTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int seconds = 0;
    int milliSeconds = 0;
    std::string dateTime;  // Pacific wall-clock time, ISO 8601 without a zone (eng::DateTime::Parse)
    std::string date;
    std::string time;
    std::string timeZone;
    bool dstActive = false;

    template <class V>
    void VisitFields(V&& v) {
        v("year", year);
        v("month", month);
        v("day", day);
        v("hour", hour);
        v("minute", minute);
        v("seconds", seconds);
        v("milliSeconds", milliSeconds);
        v("dateTime", dateTime);
        v("date", date);
        v("time", time);
        v("timeZone", timeZone);
        v("dstActive", dstActive);
    }
};
