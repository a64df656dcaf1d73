#pragma once
// The report screen of a run in the window: opened from the win and lose screens
// (REPORT), it draws the run's figures with the UI's own shapes (bars, columns,
// lines made of short segments, marks on a timeline) in a scroll view, so it reads at
// every window size. Its close button hides it; the screen it was opened from is
// still under it.
#include <memory>

#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "report/run_report_recorder.h"

namespace eng {
class Engine;
class Object;
class ScrollRect;
}  // namespace eng

namespace report {

class ReportScreen : public eng::Behaviour {
public:
    // Draws the report of the run so far and shows the screen.
    void Open();
    void Close();
    void Update() override;
    // The figures the screen draws (those of the run so far).
    const RunReport& report() const;

    std::unique_ptr<RunReportRecorder> recorder;  // listens from the level's build
    eng::WeakRef<eng::Object> screen;
    eng::WeakRef<eng::ScrollRect> list;

private:
    float laidOutWidth_ = 0.0f;  // the content's width the charts were laid out for
};

// Builds the hidden screen "ReportScreen" on `canvas` and starts its recorder (the
// engine must be the current one).
ReportScreen& BuildReportScreen(eng::Engine& e, eng::Object& canvas);

}  // namespace report
