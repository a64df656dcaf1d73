// The game and the tools that run it write tarnwick.log into the log folder; a log
// that cannot be opened does not stop a start.
#include "build_paths.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_tarnwick.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunTarnwick;

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed text
// search in the caller.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One command line with the text its log must contain.
struct LogCase {
    const char* name;
    std::string args;     // after the global options; {script}: a script that plays one second
    const char* inLog;    // nullptr: no log file is written
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of LogCase.
// Failure messages then show the arguments instead of the struct's raw bytes.
void PrintTo(const LogCase& c, std::ostream* os) { *os << c.args; }

class LogFileOfARun : public ::testing::TestWithParam<LogCase> {};

TEST_P(LogFileOfARun, GoesUnderXdgStateHome) {
    const LogCase& c = GetParam();
    testing_support::TempDir state, data;
    std::string args = c.args;
    // Only a case with the placeholder gets a script file. The 8 in the replace below is the
    // length of "{script}", so the two must change together.
    if (size_t at = args.find("{script}"); at != std::string::npos) {
        std::string script = data.path() + "/script.txt";
        std::ofstream(script) << "until seconds 1\n";
        args.replace(at, 8, script);
    }
    // TARNWICK_LOG_DIR is set to nothing so that a value from the tester's own environment cannot
    // move the log away from the state folder.
    auto [rc, out] = RunTarnwick("--quiet --data-dir " + data.path() + " " + args,
                                 "XDG_STATE_HOME=" + state.path() + " TARNWICK_LOG_DIR=");
    ASSERT_EQ(rc, 0) << out;
    fs::path folder = fs::path(state.path()) / "tarnwick";
    // A command without a log must not even create the folder. The return skips the checks below,
    // which need the file.
    if (!c.inLog) {
        EXPECT_FALSE(fs::exists(folder)) << "this command keeps no log";
        return;
    }
    std::string log = ReadAll(folder / "tarnwick.log");
    EXPECT_NE(log.find(c.inLog), std::string::npos) << log;
    EXPECT_EQ(log.find("<color"), std::string::npos) << "the file strips the colour tags\n" << log;
    // The word struct is required, because stat is also the name of the function called next.
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions: 0700 lets only the owner in.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The name field becomes the end of the test's name, so it may hold only letters, digits and
// underscores and must differ from case to case.
INSTANTIATE_TEST_SUITE_P(
    Commands, LogFileOfARun,
    ::testing::Values(
        LogCase{"HeadlessGame", "--headless --frames 2", "] [info] Ran 2 frames"},
        LogCase{"UI", "ui --toast Hello --after 0", "started"},
        LogCase{"Level", "level 2 --level-file " TARNWICK_SOURCE_DIR "/tests/tools/data/two_wave_level.json --script {script}",
                "] [info] "},
        LogCase{"Prefs", "prefs list", nullptr}),
    [](const ::testing::TestParamInfo<LogCase>& p) { return std::string(p.param.name); });

// The first run names the log folder with --set, the second with the environment variable, this
// time at a path where no log can be opened.
TEST(LogFileOfARunTest, LogDirOverridesAndAnUnopenableLogIsOneWarning) {
    testing_support::TempDir state, data;
    fs::path custom = fs::path(state.path()) / "custom";
    // XDG_STATE_HOME is still given, so a log written to the default place as well would be caught
    // by the last check of this run.
    auto [rc, out] = RunTarnwick("--data-dir " + data.path() + " --set log_dir=" + custom.string() +
                                     " --headless --frames 1",
                                 "XDG_STATE_HOME=" + state.path());
    ASSERT_EQ(rc, 0) << out;
    EXPECT_NE(ReadAll(custom / "tarnwick.log").find("Ran 1 frames"), std::string::npos);
    EXPECT_FALSE(fs::exists(fs::path(state.path()) / "tarnwick"));

    // An ordinary file stands where the log folder should be, so no folder can be made there and
    // no log opened inside it.
    fs::path blocker = fs::path(state.path()) / "a-file";
    std::ofstream(blocker) << "x";
    auto [rcBad, outBad] = RunTarnwick("--data-dir " + data.path() + " --headless --frames 1",
                                       "XDG_STATE_HOME=" + state.path() + " TARNWICK_LOG_DIR=" + blocker.string());
    EXPECT_EQ(rcBad, 0) << outBad;
    EXPECT_NE(outBad.find("Ran 1 frames"), std::string::npos) << outBad;
    size_t first = outBad.find("cannot open the log file");
    ASSERT_NE(first, std::string::npos) << outBad;
    // Searching from one past the first match finds only a second warning, so npos means there was
    // exactly one.
    EXPECT_EQ(outBad.find("cannot open the log file", first + 1), std::string::npos) << "one warning\n" << outBad;
}

}  // namespace
