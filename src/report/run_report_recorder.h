#pragma once
// Listens to the current engine's game events and keeps the run's report up to date
// (the window's runs, a replay played headless). Its clock is the engine's play
// clock (scaled time) from the moment it starts listening, so a pause or a level-up
// choice is no stretch of the charts.
#include "platform/core/registration.h"
#include "report/run_report.h"

namespace eng {
class Engine;
}

namespace report {

class RunReportRecorder {
public:
    // Listens to `engine`'s events until this recorder (or the engine) goes; the
    // engine must be the current one (GameEventLog::AddFieldObserver).
    explicit RunReportRecorder(eng::Engine& engine);
    RunReportRecorder(const RunReportRecorder&) = delete;
    RunReportRecorder& operator=(const RunReportRecorder&) = delete;

    const RunReport& report() const { return builder_.report(); }

private:
    eng::Engine& engine_;
    double start_ = 0.0;
    RunReportBuilder builder_;
    eng::Registration observer_;
};

}  // namespace report
