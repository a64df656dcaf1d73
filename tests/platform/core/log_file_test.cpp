// The log file: where it goes, rotation, colour tags stripped, and a file that
// cannot be opened costing one warning and nothing else.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Drives the log through real files in a temporary folder and reads them back to check rotation,
// line format, appending and the failure path. The fixture silences the console and closes the log
// file after each test, because the log is reached through static calls and would otherwise carry
// over into the next one. The folder choice is tested apart from any file, by changing environment
// variables through a scoped guard and asking the settings for the result.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Keeps just the nine permission bits, so the file type does not disturb a comparison with 0700.
// The zeroed struct makes a path that cannot be read come out as 0.
unsigned Mode(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

// Environment variables set for one test and put back after it.
class ScopedEnv {
public:
    // A null value unsets the variable, which is a different case from setting it to an empty
    // string.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied because the pointer from getenv may not survive the setenv
        // below.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Goes by had_ and not by old_ being empty, so a variable that was set but empty comes back as
    // such.
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, perhaps after a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard; the tests pass literals.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

class LogFile : public ::testing::Test {
protected:
    void SetUp() override { eng::Log::SetConsoleEnabled(false); }
    // Runs even when an ASSERT ended the test early, and before dir is destroyed, so the file is
    // closed while its folder still belongs to the fixture.
    void TearDown() override {
        eng::Log::CloseFile();
        eng::Log::SetConsoleEnabled(true);
    }
    testing_support::TempDir dir;
};

TEST_F(LogFile, RotatesKeepingTheGivenNumberOfFilesWithTagsStripped) {
    // Neither folder exists yet, so opening the file has to make both levels.
    fs::path folder = fs::path(dir.path()) / "state" / "tarnwick";
    ASSERT_TRUE(eng::Log::OpenFile((folder / "tarnwick.log").string(), 1024, 3));
    // A stripped line takes about 61 bytes, so 200 of them come to some 12 KB, far more than three
    // files of 1024 bytes hold; the oldest lines must be dropped.
    for (int i = 0; i < 200; ++i) eng::Log::Warningf("<color=#0096FF>Spawner: </color>wave {} is late", i);
    eng::Log::Info("<color=green>last</color> line");

    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(Mode(folder.parent_path()), 0700u) << "every folder it makes is private";
    // Read while the log is still open, so the last line has to be in the file already, not
    // waiting in a buffer.
    std::string current = ReadAll(folder / "tarnwick.log");
    ASSERT_TRUE(fs::exists(folder / "tarnwick.1.log"));
    ASSERT_TRUE(fs::exists(folder / "tarnwick.2.log"));
    // The count of 3 includes the current file, which leaves room for .1 and .2 only.
    EXPECT_FALSE(fs::exists(folder / "tarnwick.3.log")) << "three files in all";
    for (const char* name : {"tarnwick.log", "tarnwick.1.log", "tarnwick.2.log"}) {
        EXPECT_LE(fs::file_size(folder / name), 1024u) << name;
        EXPECT_EQ(ReadAll(folder / name).find("<color"), std::string::npos) << name;
    }
    EXPECT_NE(current.find("] [info] last line\n"), std::string::npos) << current;
    EXPECT_NE(ReadAll(folder / "tarnwick.1.log").find("] [warning] Spawner: wave "), std::string::npos);
    // Lines carry a UTC time stamp: "[2027-01-01T16:10:18.123Z] ".
    EXPECT_EQ(current[0], '[');
    // With the bracket at 0 and the date at 1 to 10, the T falls at 11; the time and milliseconds
    // fill 12 to 23, and the Z stands at 24.
    EXPECT_EQ(current.substr(11, 1), "T");
    EXPECT_EQ(current.substr(24, 3), "Z] ");

    // Reopened, the file is appended to, not replaced.
    eng::Log::CloseFile();
    ASSERT_TRUE(eng::Log::OpenFile((folder / "tarnwick.log").string(), 1024, 3));
    eng::Log::Error("after reopening");
    std::string reopened = ReadAll(folder / "tarnwick.log");
    EXPECT_NE(reopened.find("last line"), std::string::npos);
    EXPECT_NE(reopened.find("[error] after reopening"), std::string::npos);
}

TEST_F(LogFile, AFileThatCannotBeOpenedIsOneWarning) {
    fs::path blocker = fs::path(dir.path()) / "not-a-folder";
    // A regular file stands where a folder is needed, so nothing can be created below it, whatever
    // rights the test runs with.
    std::ofstream(blocker) << "x";
    eng::LogCapture cap;
    std::string path = (blocker / "tarnwick" / "tarnwick.log").string();
    EXPECT_FALSE(eng::Log::OpenFile(path, 1024, 3));
    EXPECT_EQ(cap.Count("cannot open the log file"), 1) << "one warning";
    EXPECT_TRUE(cap.Contains(eng::LogLevel::Warning, path));
    // After the failure no path is reported, and logging goes on without a file.
    EXPECT_EQ(eng::Log::FilePath(), "");
    eng::Log::Info("still logging");
    EXPECT_TRUE(cap.Contains("still logging"));
}

struct LogDirCase {
    const char* name;
    // Null, empty and relative values all lead to the default under HOME; an absolute one is used.
    const char* xdgStateHome;  // nullptr: unset
    const char* logDir;        // the setting, nullptr: unset
    std::string expected;      // HOME is /home/player
};

class LogDirChoice : public ::testing::TestWithParam<LogDirCase> {};

TEST_P(LogDirChoice, FollowsTheSettingThenTheXdgRules) {
    const LogDirCase& c = GetParam();
    ScopedEnv home("HOME", "/home/player");
    ScopedEnv xdg("XDG_STATE_HOME", c.xdgStateHome);
    // Cleared so that a value in the tester's own shell cannot sway the result.
    ScopedEnv env("TARNWICK_LOG_DIR", nullptr);
    eng::Settings s;
    if (c.logDir) s.Set("log_dir", c.logDir);
    EXPECT_EQ(s.LogDir(), c.expected);
}

// The XDG and HOME folders get "tarnwick" appended, while the setting is taken as it stands:
// "/srv/logs" stays "/srv/logs".
INSTANTIATE_TEST_SUITE_P(
    Cases, LogDirChoice,
    ::testing::Values(LogDirCase{"Unset", nullptr, nullptr, "/home/player/.local/state/tarnwick"},
                      LogDirCase{"Empty", "", nullptr, "/home/player/.local/state/tarnwick"},
                      LogDirCase{"Relative", "state", nullptr, "/home/player/.local/state/tarnwick"},
                      LogDirCase{"Absolute", "/var/tmp/st", nullptr, "/var/tmp/st/tarnwick"},
                      LogDirCase{"SettingWins", "/var/tmp/st", "/srv/logs", "/srv/logs"}),
    [](const ::testing::TestParamInfo<LogDirCase>& p) { return std::string(p.param.name); });

TEST_F(LogFile, SizeAndCountSettingsAreChecked) {
    eng::Settings s;
    s.Set("log_dir", dir.path());
    s.Set("log_files", "0");
    EXPECT_THROW(eng::Log::OpenFileFromSettings(s), eng::SettingsError);
    // Made valid first, so the next refusal can only come from the size of 10 bytes.
    s.Set("log_files", "2");
    s.Set("log_max_bytes", "10");
    EXPECT_THROW(eng::Log::OpenFileFromSettings(s), eng::SettingsError);
    s.Set("log_max_bytes", "4096");
    ASSERT_TRUE(eng::Log::OpenFileFromSettings(s));
    EXPECT_EQ(eng::Log::FilePath(), (fs::path(dir.path()) / "tarnwick.log").string());
}

}  // namespace
