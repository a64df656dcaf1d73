#pragma once
// `tarnwick replay FILE --report OUT.html`: plays the replay headless, as `replay`
// does, and writes the run's report (report/report_html.h) instead of the verdict.
//
// Exit status: 0 when the report is written; 1 when the replay parted from its
// recording (no report: it would not be the recorded run) or the page cannot be
// written; 2 for a file that is no readable replay, or one recorded by another
// version or with other design data (it is not played). The player's progress is
// never written: the replay plays on its own stored values in memory.
#include <iosfwd>
#include <string>

#include "headless/level_run.h"

namespace tools {

int RunReplayReport(const std::string& path, const std::string& htmlPath, const headless::LevelRunContext& context,
                    std::ostream& out, std::ostream& err);

}  // namespace tools
