// The command line's shared rules, through the real executable: every usage error
// exits 2 with one line naming the option and what it expects, and nothing is
// stored; help says where files live and what the exit codes mean.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_tarnwick.h"
#include "support/temp_dir.h"

namespace {

using testing_support::RunResult;
using testing_support::RunTarnwick;

// Launches the built program once per check and judges it from outside, by its exit code and
// captured output. Launches made through Run in one test share that test's data folder, so a later
// process can read back what an earlier one stored, or show that nothing was. Tests that need a
// bare command line or an environment of their own call RunTarnwick directly. The usage and help
// checks compare the wording itself, so a changed message, limit or heading has to be changed here
// too.
class CommandLineTest : public ::testing::Test {
protected:
    // The stream is a temporary that closes at the end of its statement, so the whole text is on
    // disk before the path reaches a launched process. Writing the same name again replaces the
    // file.
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = dir.path() + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    // Only names the folder and never creates it: the usage-error test relies on it being absent
    // until a launch opens the store.
    std::string DataDir() const { return dir.path() + "/data"; }
    // The global options come first, so `args` may begin with a subcommand or with further
    // options. It is joined on as plain text, so one string can carry several arguments.
    RunResult Run(const std::string& args) { return RunTarnwick("--quiet --data-dir " + DataDir() + " " + args); }

    // gtest builds a new fixture object for each test, so no test sees files or settings left by
    // another.
    testing_support::TempDir dir;
};

TEST_F(CommandLineTest, EveryUsageErrorExitsTwoWithOneLineNamingTheOption) {
    // A script that really exists, so that the level cases are refused for their number or option
    // and not for a missing file.
    const std::string script = Write("win.txt", "until win\n");
    struct Case {
        std::string args;
        // Held without its final newline, which the comparison adds.
        std::string line;  // the whole output
    };
    // Built at run time because some rows contain the temporary folder's path. The number rows
    // also pin when a hint follows the value: -1 is merely below the range and gets none, while a
    // twenty-digit number gets the limit it passed. A comma brings the decimal point hint only
    // where fractions are allowed, so --seconds 0,5 has it and --runs 1,5 is told only about group
    // separators.
    for (const Case& c : std::vector<Case>{
             {"--frames abc", "tarnwick: --frames expects a whole number of at least 0, got 'abc'"},
             {"--seed -1", "tarnwick: --seed expects a whole number of at least 0, got '-1'"},
             {"--frame-time 0", "tarnwick: --frame-time expects a number above 0, got '0'"},
             {"--seconds 0,5",
              "tarnwick: --seconds expects a number of at least 0, got '0,5' (the decimal point is '.', and no group "
              "separators)"},
             {"--frames 1,000", "tarnwick: --frames expects a whole number of at least 0, got '1,000' (no group separators)"},
             {"--frames 99999999999999999999",
              "tarnwick: --frames expects a whole number of at least 0, got '99999999999999999999' (the largest is "
              "2147483647)"},
             {"--frames 0x10", "tarnwick: --frames expects a whole number of at least 0, got '0x10'"},
             {"--frame-time nan", "tarnwick: --frame-time expects a number above 0, got 'nan'"},
             {"--frame-time 1e39", "tarnwick: --frame-time expects a number above 0, got '1e39' (the largest is 3.40282e+38)"},
             {"--seed -99999999999999999999",
              "tarnwick: --seed expects a whole number of at least 0, got '-99999999999999999999' (the smallest is 0)"},
             {"--frames", "tarnwick: --frames expects a whole number of at least 0, but none was given"},
             {"--bogus", "tarnwick: unknown option '--bogus' (tarnwick --help lists them)"},
             {"--data-dir --headless", "tarnwick: --data-dir expects DIR, not the option '--headless'"},
             {"--frames 2 --seconds 1", "tarnwick: --frames and --seconds cannot be used together"},
             {"--fullscreen --headless", "tarnwick: --headless and --fullscreen cannot be used together"},
             {"--headless --screenshot a.png", "tarnwick: --screenshot needs the window; leave out --headless"},
             {"--config " + dir.path() + "/missing.json --headless --frames 1",
              "tarnwick: --config expects a settings file, and '" + dir.path() + "/missing.json' does not exist"},
             {"--set novalue --headless --frames 1", "tarnwick: --set expects KEY=VALUE, got 'novalue'"},
             {"prefs", "tarnwick prefs: give a subcommand: list, get, set or reset"},
             {"prefs set --int --float CK_CK 5", "tarnwick prefs set: --int and --float cannot be used together"},
             {"level 34 --script " + script, "tarnwick level: there is no level 34: the levels are 1 to 31"},
             {"level 99 --script " + script, "tarnwick level: there is no level 99: the levels are 1 to 31"},
             {"level two --script " + script, "tarnwick level: N expects a level number from 1 to 31, got 'two'"},
             {"level 1 2 --script " + script, "tarnwick level: unexpected argument '2' (tarnwick level --help lists them)"},
             {"level --script " + script + " --max-seconds 1.000,5",
              "tarnwick level: --max-seconds expects a number above 0, got '1.000,5' (the decimal point is '.', and no "
              "group separators)"},
             {"level --script --events", "tarnwick level: --script expects FILE, not the option '--events'"},
             {"level --script " + script + " --screen 1280",
              "tarnwick level: --screen expects a size in pixels such as 1280x720 (each side from 100 to 8192), got "
              "'1280'"},
             {"ui --screen 50x600",
              "tarnwick ui: --screen expects a size in pixels such as 1280x720 (each side from 100 to 8192), got "
              "'50x600'"},
             {"physics --balls 500", "tarnwick physics: --balls expects a whole number from 1 to 200, got '500'"},
             {"serve-time --port 70000", "tarnwick serve-time: --port expects a whole number from 0 to 65535, got '70000'"},
             {"serve-time --at tomorrow",
              "tarnwick serve-time: --at expects a date and time such as 2024-07-05T22:15:30, got 'tomorrow'"},
             {"ads --count 0", "tarnwick ads: --count expects a whole number of at least 1, got '0'"},
             {"sounds --export a --play b", "tarnwick sounds: --export and --play cannot be used together"},
             {"sim --level 1 --runs 1,5", "tarnwick sim: --runs expects a whole number from 1 to 100000, got '1,5' (no group "
                                          "separators)"},
         }) {
        // The cases share one data folder, so a single look at it after the loop covers them all.
        const RunResult r = Run(c.args);
        EXPECT_EQ(r.rc, 2) << c.args << "\n" << r.out;
        // Equality rather than a search, so an extra line of output fails the case as well.
        EXPECT_EQ(r.out, c.line + "\n") << c.args;
    }
    // Kept out of the table because its message lists the purposes: only the start and the end are
    // pinned, and the names between them may change.
    const RunResult purpose = Run("ads --purpose Bogus");
    EXPECT_EQ(purpose.rc, 2) << purpose.out;
    // rfind with position 0 can match only at the very start, which makes this a starts-with
    // check.
    EXPECT_EQ(purpose.out.rfind("tarnwick ads: --purpose expects a reward purpose (None, Regular, PurchaseGems, ", 0), 0u)
        << purpose.out;
    EXPECT_NE(purpose.out.find("), got 'Bogus'\n"), std::string::npos) << purpose.out;

    // None of them got as far as opening the store (level 34 would otherwise keep a
    // saved run that the next launch offers).
    EXPECT_FALSE(std::filesystem::exists(DataDir())) << "a refused command line stores nothing";
}

TEST_F(CommandLineTest, HelpAndVersionExitZero) {
    // `prefs set --help` names no key or value, so help must be answered without asking for them.
    for (const char* args : {"--help", "--version", "level --help", "prefs set --help"}) {
        const RunResult r = Run(args);
        EXPECT_EQ(r.rc, 0) << args << "\n" << r.out;
    }
}

// The man page is made from this text: a usage line, the options, then one section
// each for the files, the environment and the exit codes.
TEST_F(CommandLineTest, HelpSaysWhereFilesLiveAndWhatTheExitCodesMean) {
    const RunResult help = RunTarnwick("--help");
    ASSERT_EQ(help.rc, 0);
    const std::string& h = help.out;
    // The newlines around a heading make it match only as a whole line, not where the word occurs
    // in running text.
    const size_t usage = h.find("Usage: tarnwick"), options = h.find("\nOptions:\n"), files = h.find("\nFiles:\n"),
                 env = h.find("\nEnvironment:\n"), status = h.find("\nExit status:\n");
    ASSERT_NE(usage, std::string::npos) << h;
    // npos is the largest size_t, so a missing last heading would satisfy env < status below and
    // needs its own check. A missing middle heading fails there by itself, as npos is less than
    // nothing.
    ASSERT_NE(status, std::string::npos) << h;
    EXPECT_TRUE(usage < options && options < files && files < env && env < status) << h;
    for (const char* text : {"$XDG_CONFIG_HOME/tarnwick/settings.json", "$XDG_DATA_HOME/tarnwick/", "--data-dir DIR",
                             "screenshots/", "$XDG_STATE_HOME/tarnwick/tarnwick.log", "crash-*.txt", "TARNWICK_<KEY>",
                             "XDG_STATE_HOME", "\n  2   A usage error", "\n  3   Bad design data"})
        EXPECT_NE(h.find(text), std::string::npos) << text << "\n" << h;

    // A subcommand's page lists the global options, which work after it as well.
    const RunResult level = RunTarnwick("level --help");
    ASSERT_EQ(level.rc, 0);
    const size_t globals = level.out.find("Global options");
    ASSERT_NE(globals, std::string::npos) << level.out;
    // The search starts at the global heading, so a mention further up the page does not count.
    for (const char* option : {"--data-dir DIR", "--seed N", "--frame-time SECONDS", "--quiet"})
        EXPECT_NE(level.out.find(option, globals), std::string::npos) << option << "\n" << level.out;
    // This also fails if --script is missing altogether, since npos is not below `globals`.
    EXPECT_LT(level.out.find("--script FILE"), globals) << level.out;
}

// The settings file named on the command line must be there; the default one may
// be missing (a first start).
TEST_F(CommandLineTest, OnlyAnExplicitSettingsFileMustExist) {
    // The variable points the default settings lookup at a folder nobody made; otherwise the
    // result would depend on the settings of whoever runs the test. One headless frame lets the
    // program end by itself.
    const RunResult absentDefault = RunTarnwick("--quiet --headless --frames 1 --data-dir " + DataDir(),
                                                "XDG_CONFIG_HOME=" + dir.path() + "/no-config");
    EXPECT_EQ(absentDefault.rc, 0) << absentDefault.out;
    const std::string config = Write("settings.json", "{}");
    const RunResult given = Run("--headless --frames 1 --config " + config);
    EXPECT_EQ(given.rc, 0) << given.out;
    // The path exists, so this shows that existence alone is not enough.
    const RunResult folder = Run("--headless --frames 1 --config " + dir.path());
    EXPECT_EQ(folder.rc, 2) << folder.out;
    EXPECT_EQ(folder.out, "tarnwick: --config expects a settings file, and '" + dir.path() + "' is a folder\n");
}

// A decimal comma is refused and nothing is stored (it used to store 5 for 0,5).
TEST_F(CommandLineTest, PrefsSetRefusesADecimalComma) {
    // The baseline is whatever a new store answers, so the test does not depend on the default
    // value.
    const RunResult before = Run("prefs get CK_SS");
    ASSERT_EQ(before.rc, 0) << before.out;
    for (const char* value : {"0,5", "1,0,00", "1.000,5"}) {
        const RunResult r = Run(std::string("prefs set --float CK_SS ") + value);
        EXPECT_NE(r.rc, 0) << value;
        EXPECT_NE(r.out.find("CK_SS was not changed: The input string is not a valid float."), std::string::npos)
            << value << "\n" << r.out;
        // Each read is a new process, so it sees what was stored and not what the refused command
        // held in memory.
        EXPECT_EQ(Run("prefs get CK_SS").out, before.out) << value;
    }
    // The same key and type accept a decimal point, which shows that the comma caused the refusals
    // above.
    ASSERT_EQ(Run("prefs set --float CK_SS 0.5").rc, 0);
    EXPECT_EQ(Run("prefs get CK_SS").out, "0.5\n");
}

}  // namespace
