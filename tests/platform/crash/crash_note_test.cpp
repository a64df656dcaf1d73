// A crash leaves a note beside the log: a child that crashes on purpose (and the
// game itself, killed by a fatal signal) under a temporary XDG_STATE_HOME.
#include "build_paths.h"
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildResult;
using testing_support::RunChild;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<fs::path> CrashNotes(const fs::path& dir) {
    std::vector<fs::path> notes;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind("crash-", 0) == 0) notes.push_back(e.path());
    return notes;
}

struct CrashCase {
    const char* how;
    int signal;
    std::vector<std::string> inNote;  // the cause and the frame of the function that crashed
    const char* inLog;
};

void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.how; }

class CrashNote : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashNote, WrittenBesideTheLogAndTheProcessDiesOfTheSignal) {
    const CrashCase& c = GetParam();
    testing_support::TempDir state;
    ChildResult r = RunChild({TARNWICK_BINARY_DIR "/crash_child", c.how},
                             {{"XDG_STATE_HOME", state.path()}, {"TARNWICK_LOG_DIR", ""}},
                             state.path() + "/out.txt");
    EXPECT_TRUE(r.Signalled(c.signal)) << "status " << r.status << "\n" << r.out;

    fs::path folder = fs::path(state.path()) / "tarnwick";
    std::vector<fs::path> notes = CrashNotes(folder);
    ASSERT_EQ(notes.size(), 1u) << r.out;
    std::string name = notes[0].filename().string();  // crash-20270101T161018Z.txt
    EXPECT_EQ(name.size(), std::string("crash-20270101T161018Z.txt").size()) << name;
    EXPECT_EQ(name.substr(name.size() - 5), "Z.txt") << name;

    std::string note = ReadAll(notes[0]);
    EXPECT_NE(note.find("tarnwick " TARNWICK_VERSION " crashed"), std::string::npos) << note;
    for (const std::string& fragment : c.inNote) EXPECT_NE(note.find(fragment), std::string::npos) << fragment << "\n" << note;
    EXPECT_NE(r.out.find(notes[0].string()), std::string::npos) << "the terminal names the note\n" << r.out;

    std::string log = ReadAll(folder / "tarnwick.log");
    EXPECT_NE(log.find("Child: about to crash"), std::string::npos) << log;
    if (*c.inLog) {
        EXPECT_NE(log.find(c.inLog), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CrashNote,
    ::testing::Values(
        CrashCase{"segv", SIGSEGV, {"signal SIGSEGV", "at address 0x10", "in WriteThroughBadPointer"}, ""},
        CrashCase{"exception",
                  SIGABRT,
                  {"uncaught exception std::runtime_error: the bridge table is empty", "in ThrowUncaught"},
                  "Crash: uncaught exception std::runtime_error: the bridge table is empty; crash note written to"},
        CrashCase{"abort", SIGABRT, {"signal SIGABRT", "in AbortOnPurpose"}, ""}),
    [](const ::testing::TestParamInfo<CrashCase>& p) { return std::string(p.param.how); });

// The game installs the handler itself: killed by SIGSEGV while it plays headless,
// it leaves a note in the folder that "log_dir" names. (The trace is not checked: a
// signal from outside may land inside the allocator, where symbolising cannot go
// on, and the watchdog ends the process with the note's header only.)
TEST(CrashNoteOfTheGame, AFatalSignalWhilePlayingLeavesANote) {
    testing_support::TempDir state, data;
    fs::path logDir = fs::path(state.path()) / "elsewhere";
    const char* exe = std::getenv("TARNWICK_EXE");
    testing_support::Child game({exe ? exe : TARNWICK_BINARY_DIR "/tarnwick", "--headless", "--quiet", "--data-dir",
                                 data.path(), "--set", "log_dir=" + logDir.string()},
                                {{"XDG_STATE_HOME", state.path()}, {"TARNWICK_LOG_DIR", ""}},
                                state.path() + "/out.txt");
    ASSERT_GT(game.pid(), 0);
    // The handler is in place once the game has logged its start.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadAll(logDir / "tarnwick.log").find(" started") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(game.pid(), SIGSEGV);
    ChildResult r = game.Wait();
    EXPECT_TRUE(r.Signalled(SIGSEGV)) << "status " << r.status << "\n" << r.out;
    std::vector<fs::path> notes = CrashNotes(logDir);
    ASSERT_EQ(notes.size(), 1u) << r.out;
    std::string note = ReadAll(notes[0]);
    EXPECT_NE(note.find("tarnwick " TARNWICK_VERSION " crashed"), std::string::npos) << note;
    EXPECT_NE(note.find("signal SIGSEGV (invalid memory access) sent by process " + std::to_string(::getpid())),
              std::string::npos)
        << note;
    EXPECT_FALSE(fs::exists(fs::path(state.path()) / "tarnwick")) << "log_dir replaces the XDG folder";
}

}  // namespace
