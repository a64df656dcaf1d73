// The real executable killed at each disk sync of its stored progress, through the
// test hook TARNWICK_TEST_KILL_AT_SYNC (platform/storage/kill_point_hook.h). One
// scripted run from an empty data folder is a first launch, two saves (a pause, a
// wave's end) and a win; it is killed at its 1st sync, then at its 2nd, and so on
// until a run gets through. After every kill the next launch (`tarnwick prefs list`)
// opens the store and reads every entry, the player's gems are those before the win
// or those after it (never the day won without its gems, or the gems without the
// day), and the saved run is one of the records the run saved, or none at all.
#include "build_paths.h"
#include <gtest/gtest.h>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_tarnwick.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Exe() {
    const char* exe = std::getenv("TARNWICK_EXE");
    return exe ? exe : TARNWICK_BINARY_DIR "/tarnwick";
}

// Runs the executable with `args`, killed at its `killAt`-th sync (0: not at all).
// True when the hook killed it; false when it ran to its own end (`rc` is its exit code).
bool RunKilledAt(long long killAt, const std::vector<std::string>& args, const std::string& logFile, int& rc) {
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (killAt > 0) ::setenv("TARNWICK_TEST_KILL_AT_SYNC", std::to_string(killAt).c_str(), 1);
        const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        const std::string exe = Exe();
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) throw std::runtime_error("waitpid failed");
    if (WIFSIGNALED(status)) {
        if (WTERMSIG(status) != SIGKILL) throw std::runtime_error("died of signal " + std::to_string(WTERMSIG(status)));
        rc = -1;
        return true;
    }
    rc = WEXITSTATUS(status);
    return false;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class KillPointTest : public ::testing::Test {
protected:
    std::string DataDir() const { return dir.path() + "/data"; }

    // The next launch's view of the store: every entry's value, as `prefs list` prints it.
    std::map<std::string, std::string> NextLaunchValues(const std::string& what) {
        testing_support::RunResult r = testing_support::RunTarnwick("--quiet --data-dir " + DataDir() + " prefs list");
        EXPECT_EQ(r.rc, 0) << what << ": the next launch cannot open the store\n" << r.out;
        EXPECT_EQ(r.out.find("<unreadable>"), std::string::npos) << what << "\n" << r.out;
        std::map<std::string, std::string> values;
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);) {
            const size_t eq = l.find(" = ");
            if (eq != std::string::npos) values[l.substr(0, eq)] = l.substr(eq + 3);
        }
        return values;
    }

    std::vector<nlohmann::json> Events(const std::string& path, const std::string& name) {
        std::vector<nlohmann::json> out;
        std::ifstream in(path);
        for (std::string l; std::getline(in, l);) {
            nlohmann::json e = nlohmann::json::parse(l);
            if (e["event"] == name) out.push_back(e);
        }
        return out;
    }

    testing_support::TempDir dir;
};

bool SameNumber(const std::string& stored, const nlohmann::json& saved) {
    try {
        return std::stod(stored) == saved.get<double>();
    } catch (const std::exception&) {
        return false;
    }
}

TEST_F(KillPointTest, AKillAtAnySyncOfAFirstLaunchASaveOrAWinLeavesTheProgressWhole) {
    const std::string script = dir.path() + "/win.txt";
    std::ofstream(script) << "at 1 pause\n"   // a save
                             "at 1.5 resume\n"
                             "at 7 next-wave\n"  // the first wave's end saved at 6 s
                             "at 8 boss-killed\n"
                             "until win\n";
    const std::string level = std::string(TARNWICK_SOURCE_DIR) + "/tests/tools/data/two_wave_level.json";
    const std::string events = dir.path() + "/events.jsonl";
    const std::string runLog = dir.path() + "/run.log";
    auto args = [&](bool withEvents) {
        std::vector<std::string> a{"--quiet", "--data-dir", DataDir(), "level", "1", "--script", script,
                                   "--level-file", level};
        if (withEvents) {
            a.push_back("--events");
            a.push_back(events);
        }
        return a;
    };

    // The run without a kill: what the won day credits, and the records it saves.
    int rc = 0;
    ASSERT_FALSE(RunKilledAt(0, args(true), runLog, rc));
    ASSERT_EQ(rc, 0) << ReadAll(runLog);
    const std::vector<nlohmann::json> settled = Events(events, "settlement");
    ASSERT_EQ(settled.size(), 1u);
    const int credit = settled[0]["gems"].get<int>();
    ASSERT_GT(credit, 0);
    const std::vector<nlohmann::json> saves = Events(events, "run_saved");
    ASSERT_EQ(saves.size(), 2u) << "the pause and the first wave's end";
    const std::map<std::string, std::string> after = NextLaunchValues("after the whole run");
    ASSERT_EQ(after.at("CK_CK"), std::to_string(credit)) << "a first launch starts with no gems";
    ASSERT_EQ(after.at("CK_LV").substr(0, 2), "1&") << "day 1 is won";
    fs::remove_all(DataDir());

    int kills = 0;
    bool finished = false;
    for (long long k = 1; k <= 400 && !finished; ++k) {
        const std::string what = "killed at sync " + std::to_string(k);
        SCOPED_TRACE(what);
        fs::remove_all(DataDir());
        if (!RunKilledAt(k, args(false), runLog, rc)) {
            ASSERT_EQ(rc, 0) << ReadAll(runLog);
            finished = true;
            continue;
        }
        ++kills;
        std::map<std::string, std::string> v = NextLaunchValues(what);
        if (HasFatalFailure() || ::testing::Test::HasFailure()) break;

        // The gems and the won day: before the win, or after it.
        const bool won = v.at("CK_LV").substr(0, 2) == "1&";
        const std::string gems = v.at("CK_CK");
        EXPECT_TRUE(gems == "0" || gems == std::to_string(credit)) << "gems " << gems;
        EXPECT_EQ(won, gems == std::to_string(credit)) << "day won: " << won << ", gems " << gems;

        // The saved run: one the run saved, whole, or none (every value its default).
        if (v.at("PS_SK") == "True") {
            EXPECT_FALSE(won) << "a won day must not be offered for resuming";
            bool matches = false;
            for (const nlohmann::json& s : saves)
                matches = matches || (SameNumber(v.at("PS_CW"), s["wave"]) && SameNumber(v.at("PS_RT"), s["time"]) &&
                                      SameNumber(v.at("PS_CC"), s["coins"]) && SameNumber(v.at("PS_HP"), s["hp"]) &&
                                      SameNumber(v.at("PS_SS"), s["shield"]) &&
                                      SameNumber(v.at("PS_LP"), s["progress"]) && v.at("PS_SL") == "1");
            EXPECT_TRUE(matches) << "a saved run that the run never saved: wave " << v.at("PS_CW") << ", coins "
                                 << v.at("PS_CC") << ", hp " << v.at("PS_HP");
        } else {
            for (const char* key : {"PS_CW", "PS_RT", "PS_CC", "PS_HP", "PS_SS", "PS_LP", "PS_SL"})
                EXPECT_EQ(v.at(key), "0") << key << " of a cleared record";
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_TRUE(finished) << "the run never got past its syncs";
    // Every sync of the run was a kill point: the first launch's, the saves' and the win's.
    EXPECT_GT(kills, 6);
    RecordProperty("kill_points", kills);
}

}  // namespace
