// A scripted run from the menu plays the same every time: the local time stand-in's
// answers come in the frame after their request however fast the headless clock
// runs, so what waits for the trusted time (the daily gems, the wheel) happens in
// the same frame of every run.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/run_tarnwick.h"
#include "support/temp_dir.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MenuRepeat, TheSameMenuScriptFortyTimesGivesFortyIdenticalEventLogs) {
    testing_support::TempDir dir;
    constexpr int kRuns = 40, kAtOnce = 8;
    // The daily gems wait for the trusted time asked for at the menu's start, and so
    // does the spin; the dump shows whether the grant's toast is there yet.
    auto script = [&](int i) {
        const std::string path = dir.path() + "/" + std::to_string(i) + ".txt";
        std::ofstream(path) << "at 0.3 dump-ui " << dir.path() << "/" << i << ".dump\n"
                            << "at 5.5 click WheelButton\nat 6.5 click SpinButton\nuntil seconds 7\n";
        return path;
    };
    std::vector<testing_support::RunResult> results(kRuns);
    std::vector<std::thread> workers;
    for (int w = 0; w < kAtOnce; ++w)
        workers.emplace_back([&, w] {
            for (int i = w; i < kRuns; i += kAtOnce) {
                const std::string run = dir.path() + "/" + std::to_string(i);
                results[i] = testing_support::RunTarnwick("--quiet --data-dir " + run + " level --menu --script " +
                                                          script(i) + " --events " + run + ".jsonl");
            }
        });
    for (auto& t : workers) t.join();
    const std::string events = ReadAll(dir.path() + "/0.jsonl"), dump = ReadAll(dir.path() + "/0.dump");
    ASSERT_EQ(results[0].rc, 0) << results[0].out;
    EXPECT_NE(events.find("\"wheel_spin_started\""), std::string::npos) << events;
    EXPECT_NE(dump.find("Premium Daily Gems Added!"), std::string::npos) << dump;
    for (int i = 1; i < kRuns; ++i) {
        EXPECT_EQ(results[i].rc, 0) << results[i].out;
        EXPECT_EQ(ReadAll(dir.path() + "/" + std::to_string(i) + ".jsonl"), events) << "run " << i;
        EXPECT_EQ(ReadAll(dir.path() + "/" + std::to_string(i) + ".dump"), dump) << "run " << i;
    }
}

}  // namespace
