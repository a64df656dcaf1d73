// `tarnwick level` through the real executable: a tiny two-wave level played from a
// script, checked through its event log and the stored progress it leaves.
#include "build_paths.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/runner_fixture.h"

namespace {

class LevelCommandTest : public testing_support::RunnerTest {
protected:
    static std::string Level() { return std::string(TARNWICK_SOURCE_DIR) + "/tests/tools/data/two_wave_level.json"; }
};

TEST_F(LevelCommandTest, ATwoWaveLevelPlayedFromAScriptWritesItsEvents) {
    std::string dump = dir.path() + "/paused-ui.txt";
    std::string script = Write("two-waves.txt",
                               "at 0.5 coin 1\n"  // 100 % progress: a level-up
                               "at 1 take-card\n"
                               "at 1.2 joystick 1 0\n"
                               "at 1.6 release\n"
                               "at 1.5 damage 25\n"  // shield 30 takes its cap of 10
                               "at 2 pause\n"
                               "at 2.5 dump-ui " + dump + "\n"
                               "at 3 click ResumeButton\n"  // the Pause screen's own control
                               "at 9 next-wave\n"
                               "at 10 boss-killed\n"
                               "until win\n");
    std::string events = dir.path() + "/events.jsonl";
    testing_support::RunResult r = Run("level 4 --script " + script + " --events " + events + " --level-file " + Level());
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("level 4: the script's end was reached at 10 s"), std::string::npos) << r.out;

    std::vector<nlohmann::json> all = Events(events);
    // The level's own events frame the run: loaded first, completed before the win.
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front()["event"], "level_loaded");
    EXPECT_EQ(all.front()["level"], 4);
    EXPECT_EQ(all.front()["endless"], false);
    bool completed = false, bossSpawned = false;  // level 4's own boss: the file names none
    // The run's own events, in order (the other subsystems add theirs in between).
    const std::vector<std::string> runEvents{"run_started", "wave_started", "coins_changed", "level_up",
                                             "damage_taken", "paused",       "resumed",       "wave_ended",
                                             "win",          "settlement"};
    std::vector<nlohmann::json> log;
    for (const auto& e : all) {
        completed = completed || e["event"] == "level_completed";
        bossSpawned = bossSpawned || e["event"] == "boss_spawned";
        if (std::find(runEvents.begin(), runEvents.end(), e["event"].get<std::string>()) != runEvents.end())
            log.push_back(e);
    }
    EXPECT_TRUE(completed);
    EXPECT_TRUE(bossSpawned);
    std::vector<std::string> names;
    for (const auto& e : log) names.push_back(e["event"]);
    EXPECT_EQ(names, (std::vector<std::string>{"run_started", "wave_started", "coins_changed", "level_up",
                                               "damage_taken", "paused", "resumed", "wave_ended", "wave_started",
                                               "win", "settlement"}));
    ASSERT_EQ(log.size(), names.size());
    for (size_t i = 1; i < all.size(); ++i) {
        EXPECT_GE(all[i]["t"].get<double>(), all[i - 1]["t"].get<double>()) << i;
        EXPECT_GE(all[i]["frame"].get<int>(), all[i - 1]["frame"].get<int>()) << i;
    }
    EXPECT_EQ(log[1]["wave"], 0);
    EXPECT_EQ(log[1]["boss"], false);
    EXPECT_EQ(log[2]["coins"], 15);  // one coin of the shipped data's worth
    EXPECT_EQ(log[2]["t"], 0.5);
    EXPECT_EQ(log[3]["level"], 2);
    EXPECT_EQ(log[4]["amount"], 25.0);
    EXPECT_EQ(log[4]["shield"], 20.0);
    EXPECT_EQ(log[4]["hp"], 85.0);
    // A 6 s wave (ticks of whole frames: a little longer), frozen for the card choice
    // (0.5 s) and the pause (1 s and the frame the click takes).
    EXPECT_NEAR(log[7]["t"].get<double>(), 7.6, 0.15);
    EXPECT_EQ(log[7]["wave"], 0);
    EXPECT_EQ(log[8]["wave"], 1);
    EXPECT_EQ(log[8]["boss"], true);
    EXPECT_EQ(log[8]["t"], 9.0);
    EXPECT_EQ(log[10]["gems"], 5);  // one timed wave's reward
    EXPECT_EQ(log[10]["score"], 0);

    std::ifstream tree(dump);
    std::stringstream text;
    text << tree.rdbuf();
    EXPECT_NE(text.str().find("Canvas"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("TimerText"), std::string::npos) << "the HUD\n" << text.str();

    // The settlement is stored progress: the gems are there for the next launch.
    testing_support::RunResult gems = Run("prefs get CK_CK");
    EXPECT_EQ(gems.out, "5\n");
    testing_support::RunResult level = Run("prefs get CK_LN");
    EXPECT_EQ(level.out, "4\n");
}

// Two launches on one data folder: the first pauses mid-level and quits, the second
// is offered the saved run in the menu, resumes it and wins.
TEST_F(LevelCommandTest, APausedRunQuitsAndTheNextLaunchResumesItAndWins) {
    const std::string level = std::string(TARNWICK_SOURCE_DIR) + "/tests/tools/data/three_wave_level.json";
    std::string first = Write("first.txt",
                              "at 0.5 coin 200\n"                // 3,000 coins
                              "at 5 click GunCard_SMG\n"         // in the shop after the 4 s first wave
                              "at 6 click NextWaveButton\n"
                              "at 7 damage 40\n"
                              "at 8 pause\n"
                              "at 8.5 quit\n"
                              "until quit\n");
    std::string a = dir.path() + "/first.jsonl";
    testing_support::RunResult r = Run("level 4 --script " + first + " --events " + a + " --level-file " + level);
    ASSERT_EQ(r.rc, 0) << r.out;
    std::vector<nlohmann::json> saves;
    for (const auto& e : Events(a))
        if (e["event"] == "run_saved") saves.push_back(e);
    ASSERT_EQ(saves.size(), 2u) << "at the first wave's end and at the pause; none in the shop or at the quit";
    EXPECT_EQ(saves[0]["wave"], 0);
    EXPECT_EQ(saves[1]["wave"], 1);
    EXPECT_EQ(saves[1]["coins"], 500);
    EXPECT_EQ(saves[1]["guns"], 2);
    EXPECT_EQ(Run("prefs get PS_CW").out, "1\n");
    EXPECT_EQ(Run("prefs get PS_EW").out, "0@0&2@0\n");

    // The second launch starts in the menu; the cover lifts within five seconds.
    std::string second = Write("second.txt",
                               "at 6 click ResumeSavedGameButton\n"
                               "at 13 next-wave\n"
                               "at 14 boss-killed\n"
                               "until win\n");
    std::string b = dir.path() + "/second.jsonl";
    r = Run("level --menu --script " + second + " --events " + b + " --level-file " + level);
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("menu: the script's end was reached at 14 s"), std::string::npos) << r.out;
    const std::vector<std::string> shown{"resume_offered", "level_loaded", "run_resumed", "run_started",
                                         "wave_started",   "wave_ended",   "win"};
    std::vector<nlohmann::json> log;
    for (const auto& e : Events(b))
        if (std::find(shown.begin(), shown.end(), e["event"].get<std::string>()) != shown.end()) log.push_back(e);
    std::vector<std::string> names;
    for (const auto& e : log) names.push_back(e["event"]);
    EXPECT_EQ(names, (std::vector<std::string>{"resume_offered", "level_loaded", "run_resumed", "run_started",
                                               "wave_started", "wave_ended", "wave_started", "win"}));
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[0]["level"], 4);
    EXPECT_EQ(log[0]["wave"], 1);
    EXPECT_EQ(log[1]["level"], 4);
    EXPECT_EQ(log[2]["wave"], 1);
    EXPECT_EQ(log[2]["coins"], 500);
    EXPECT_EQ(log[2]["guns"], 2);
    EXPECT_EQ(log[4]["wave"], 1);
    EXPECT_EQ(log[4]["time"], 4) << "the paused wave is played again in full";
    EXPECT_EQ(log[6]["boss"], true);
    // A won run leaves no record behind.
    EXPECT_EQ(Run("prefs get PS_SK").out, "False\n");
}

// A level file is read by the rule of data/levels.json: a daily level's boss wave
// is not counted down (Time 0), every wave of an endless run is.
TEST_F(LevelCommandTest, ALevelFileTakesTheWaveTableTheGamesOwnLevelsUse) {
    const std::string level = Write("boss-wave.json", R"({
      "enemyRegistry": [], "boss": "", "LevelProgressGainInPercent": 0,
      "waves": [{"Time": 2, "SpawnRate": 1.5}, {"Time": 0, "SpawnRate": 2.0}]})");
    const std::string events = dir.path() + "/events.jsonl";
    // The first wave lasts 2 s, so `next-wave` at 3 comes after its end. The boss wave has no
    // countdown, so the script has to end it with `boss-killed`.
    const std::string win = Write("win.txt", "at 3 next-wave\nat 4 boss-killed\nuntil win\n");
    testing_support::RunResult r = Run("level 2 --script " + win + " --events " + events + " --level-file " + level);
    ASSERT_EQ(r.rc, 0) << r.out;
    std::vector<nlohmann::json> started;
    for (const nlohmann::json& e : Events(events))
        if (e["event"] == "wave_started") started.push_back(e);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1]["time"], 0);
    EXPECT_EQ(started[1]["boss"], true);

    // One level file that must be turned down: extra arguments, its wave list, and the field the
    // message has to name.
    struct Refused {
        const char* args;
        const char* waves;
        const char* field;
    };
    // Time 0 is accepted for the last wave of a daily level only, so the first case fails at wave
    // 0 and not at wave 1. With `--endless` the last wave is refused too. A spawn rate of 0 and an
    // empty list are refused as well.
    for (const Refused& c : {Refused{"", R"([{"Time": 0, "SpawnRate": 1.5}, {"Time": 0, "SpawnRate": 2}])", "waves[0].Time"},
                             Refused{"--endless ", R"([{"Time": 2, "SpawnRate": 1.5}, {"Time": 0, "SpawnRate": 2}])", "waves[1].Time"},
                             Refused{"", R"([{"Time": 2, "SpawnRate": 0}])", "waves[0].SpawnRate"},
                             Refused{"", "[]", "waves"}}) {
        const std::string bad = Write("bad.json", std::string(R"({"waves": )") + c.waves + "}");
        // `c.args` brings its own trailing space, since it is joined directly to `--script`. The
        // script is the one that won above, which leaves the level file as the reason for the
        // refusal.
        r = Run(std::string("level 2 ") + c.args + "--script " + win + " --level-file " + bad);
        EXPECT_EQ(r.rc, 2) << c.args << c.waves << "\n" << r.out;
        EXPECT_NE(r.out.find(c.field), std::string::npos) << c.args << c.waves << "\n" << r.out;
    }
}

// The level appears under the loading cover on its way out: a finger put down in
// the very first frame reaches the joystick, whose ring then shows under it.
TEST_F(LevelCommandTest, AJoystickPressInTheFirstFrameTakes) {
    const std::string dump = dir.path() + "/ui.txt";
    // The dump at 0.5 falls before the end at 0.6, so it is written while the finger is still
    // down; the script has no `release`.
    const std::string script = Write("first-frame.txt", "at 0 joystick 1 0\nat 0.5 dump-ui " + dump + "\nuntil seconds 0.6\n");
    testing_support::RunResult r = Run("level 1 --script " + script + " --level-file " + Level());
    ASSERT_EQ(r.rc, 0) << r.out;
    std::ifstream in(dump);
    const std::string ui((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(ui.find("JoystickBound"), std::string::npos) << ui;
}

// Exit codes as seen here: 0 when the `until` condition was met, 1 when an action failed during
// the run, 2 when the script or the arguments were refused, 3 when the time limit came first.
TEST_F(LevelCommandTest, ExitStatusTellsHowTheRunEnded) {
    std::string events = dir.path() + "/events.jsonl";
    // The first line is valid and the fault is on the second, so this shows that the whole script
    // is read before anything is played. This case has to stay ahead of the losing run, which
    // writes the same `events` file.
    std::string bad = Write("bad.txt", "at 1 coin 2\nat 2 fly away\nuntil win\n");
    testing_support::RunResult r = Run("level --script " + bad + " --events " + events + " --level-file " + Level());
    EXPECT_EQ(r.rc, 2);
    EXPECT_NE(r.out.find("bad.txt:2: unknown action 'fly'"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(events));  // the run never started

    // Nothing in this script brings a win about, so the run can end only at the 3 s limit.
    std::string never = Write("never.txt", "until win\n");
    r = Run("level --script " + never + " --max-seconds 3 --level-file " + Level());
    EXPECT_EQ(r.rc, 3) << r.out;
    EXPECT_NE(r.out.find("safety limit of 3 s"), std::string::npos) << r.out;

    std::string lose = Write("lose.txt", "at 1 damage 500\nuntil lose\n");
    r = Run("level --script " + lose + " --events " + events + " --level-file " + Level());
    // Losing counts as success here because it is what the script waited for.
    EXPECT_EQ(r.rc, 0) << r.out;
    std::vector<nlohmann::json> lost = Events(events);
    EXPECT_TRUE(std::any_of(lost.begin(), lost.end(), [](const auto& e) { return e["event"] == "lose"; }));
    // A lost run logs no settlement, unlike the won run in the first test.
    EXPECT_TRUE(std::none_of(lost.begin(), lost.end(), [](const auto& e) { return e["event"] == "settlement"; }));

    // The missing button ends the run with an error, so the 5 s condition is not what decides the
    // exit code. The message repeats the script line to make it easy to find.
    std::string click = Write("click.txt", "at 1 click NoSuchButton\nuntil seconds 5\n");
    r = Run("level --script " + click + " --level-file " + Level());
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.out.find("line 1 (at 1 click NoSuchButton): no active UI element is named 'NoSuchButton'"),
              std::string::npos)
        << r.out;

    // Mistakes on the command line: an option without its value, level 0, a negative limit and an
    // unknown option.
    for (const char* args : {"level --script", "level 0 --script x.txt", "level --script x.txt --max-seconds -1",
                             "level --script x.txt --no-such-option"}) {
        r = Run(args);
        EXPECT_EQ(r.rc, 2) << args << "\n" << r.out;
    }
}

// Under a file-size limit (ulimit -f) a write past it fails as on a full disk instead
// of killing the game: the saves are refused, the run plays on to its end, what was
// stored before stays whole, and the runner's exit status says that not all was kept.
TEST_F(LevelCommandTest, SavesRefusedByAFileSizeLimitFailTheRunnerAndKeepTheStoreWhole) {
    ASSERT_EQ(Run("prefs list").rc, 0);  // the first launch, with no limit
    // Sixty saves of a record that changes each time (SQLite writes nothing for an
    // unchanged value): far more than the 64 KiB limit lets the write-ahead log hold.
    std::string saves;
    for (int i = 0; i < 60; ++i) {
        const double t = 0.5 + i * 0.05;
        saves += "at " + std::to_string(t) + " damage 1\nat " + std::to_string(t + 0.01) + " pause\nat " +
                 std::to_string(t + 0.02) + " resume\n";
    }
    std::string script = Write("saves.txt", saves + "until seconds 4\n");
    testing_support::RunResult r = testing_support::RunTarnwick(
        "--quiet --data-dir " + dir.path() + "/data level 4 --script " + script + " --level-file " + Level(),
        "ulimit -f 128;");
    EXPECT_EQ(r.rc, 1) << r.out;
    EXPECT_NE(r.out.find("writes to the stored progress failed during the run"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("file-size limit (ulimit -f)"), std::string::npos) << r.out;

    testing_support::RunResult list = Run("prefs list");
    EXPECT_EQ(list.rc, 0) << list.out;
    EXPECT_EQ(list.out.find("<unreadable>"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("PS_SK = True"), std::string::npos) << "the saves before the limit are kept\n" << list.out;
}

}  // namespace
