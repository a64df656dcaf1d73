// `tarnwick replay FILE --report OUT.html`: a bot's recorded run becomes a page with
// its figures and charts; a damaged replay, or one of another version or other data,
// is refused and writes nothing; the player's progress is never written.
#include "build_paths.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sim/sim_run.h"
#include "support/runner_fixture.h"
#include "tools/replay_report.h"

namespace {

// Records a bot's run of a short level and turns the replay into an HTML page. SetUp makes the
// recording anew for each test and leaves its path in file. One test takes the command line's way
// and reads the finished page; the other calls the report writer directly with spoiled copies of
// the recording, then with an output path that cannot be written.
class ReplayReportTest : public testing_support::RunnerTest {
protected:
    void SetUp() override {
        file = dir.path() + "/run.replay";
        sim::SimRunSpec s;
        s.level = 2;
        s.seed = 11;
        s.levelFile = std::string(TARNWICK_SOURCE_DIR) + "/tests/sim/data/short_level.json";
        s.maxSeconds = 120.0;
        s.record = file;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // missing or lost run. The page test also relies on the win, which the command's output
        // names.
        ASSERT_EQ(sim::RunOne(s).outcome, "win");
    }
    // Calls the report writer inside the test process, which gives the exit code and keeps normal
    // output and errors in separate strings.
    int Report(const std::string& path, const std::string& html, std::string& out, std::string& err) {
        std::ostringstream o, e;
        const int rc = tools::RunReplayReport(path, html, {}, o, e);
        out = o.str();
        err = e.str();
        return rc;
    }
    static std::string ReadAll(const std::string& path) {
        // A file that cannot be opened gives an empty string, so a missing page fails the searches
        // for its headings.
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string file;
};

TEST_F(ReplayReportTest, WritesThePageOfTheRecordedRunAndNoProgress) {
    const std::string html = dir.path() + "/report.html";
    const testing_support::RunResult r = Run("replay " + file + " --report " + html);
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("the report is in " + html + " (outcome win, "), std::string::npos) << r.out;
    const std::string page = ReadAll(html);
    for (const char* part : {"<h1>Run report</h1>", "Damage dealt by gun", "Damage dealt by effect", "Hit points and shield",
                             "Kills per wave", "Coins", "Damage taken by enemy kind", "Pistol", "<polyline"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
    // Self-contained: nothing is fetched.
    EXPECT_EQ(page.find("src="), std::string::npos);
    EXPECT_EQ(page.find("href="), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/data/preferences.db"));
}

TEST_F(ReplayReportTest, RefusesAReplayItCannotTrustAndWritesNothing) {
    std::ifstream in(file);
    const nlohmann::json good = nlohmann::json::parse(in);
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // Each copy differs from the good recording in one field, so each refusal has a single cause.
    nlohmann::json otherVersion = good, otherData = good;
    otherVersion["game_version"] = "0.0.1";
    // The expected message quotes the first 12 of these 20 characters.
    otherData["content"] = "0123456789abcdef0123";
    // Half of the text leaves the outer object unclosed, so it no longer parses as JSON.
    const std::string whole = good.dump();
    const Case cases[] = {
        {"damaged", whole.substr(0, whole.size() / 2), "not a tarnwick replay"},
        {"other version", otherVersion.dump(), "this replay was recorded by tarnwick 0.0.1"},
        {"other data", otherData.dump(), "with other design data (0123456789ab"},
    };
    for (const Case& c : cases) {
        const std::string path = Write(std::string(c.name) + ".replay", c.text);
        const std::string html = dir.path() + "/" + c.name + ".html";
        std::string out, err;
        // A replay that is refused gives exit code 2; an output that cannot be written, further
        // down, gives 1.
        EXPECT_EQ(Report(path, html, out, err), 2) << c.name << ": " << out << err;
        EXPECT_NE(err.find(path), std::string::npos) << c.name << ": " << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        EXPECT_FALSE(std::filesystem::exists(html)) << c.name;
    }
    std::string out, err;
    // The intact recording is used here, so only the output path can be at fault: its folder does
    // not exist and is not created.
    EXPECT_EQ(Report(file, dir.path() + "/no-such-folder/r.html", out, err), 1);
    EXPECT_NE(err.find("cannot write '" + dir.path() + "/no-such-folder/r.html'"), std::string::npos) << err;
}

}  // namespace
