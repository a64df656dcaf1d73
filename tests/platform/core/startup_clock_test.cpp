// The start-up's time spans: kept from any thread, told once, and from then on no
// longer kept.
#include "platform/core/startup_clock.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/core/log.h"

namespace {

// Spans are recorded on the main thread and on a worker, along with a single moment, and then
// reported into a captured log. A second round after the report checks that recording has stopped.
TEST(StartupClock, SpansFromEveryThreadAreToldOnceInTheLog) {
    eng::StartupClock::Begin();
    { eng::StartupClock::Scope main("test main span"); }
    // Joined at once, so the worker's span has ended before the report.
    std::thread([] { eng::StartupClock::Scope worker("test worker span"); }).join();
    eng::StartupClock::Mark("test moment");
    eng::LogCapture log;
    eng::StartupClock::Report(true);
    EXPECT_TRUE(log.Contains("Start-up: test main span "));
    EXPECT_EQ(log.Count("test worker span"), 1);
    EXPECT_EQ(log.Count(", worker)"), 1);
    EXPECT_TRUE(log.Contains("Start-up: test moment at "));

    // Emptied so that the last check sees only what the second report writes.
    log.Clear();
    { eng::StartupClock::Scope late("test late span"); }
    eng::StartupClock::Report(true);
    EXPECT_TRUE(log.entries().empty()) << "told once; later spans are not kept";
    EXPECT_TRUE(eng::StartupClock::Spans().empty());
}

}  // namespace
