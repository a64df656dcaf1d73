// Every screen at the window sizes players have, portrait and landscape: the game
// is played headless with --screen (menu screens through `level --menu`, the level's
// screens through a scripted run), each screen's UI tree is dumped, and no text or
// button may leave the screen or cover another text or button.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/run_tarnwick.h"
#include "support/temp_dir.h"
#include "ui/ui_dump_reader.h"

namespace {

using testing_support::DumpBox;
using testing_support::LayoutFaults;
using testing_support::ReadDump;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The reader itself, on a small dump: what it must catch and what it must leave.
TEST(LayoutFaultReader, FindsTextsAndButtonsOffScreenOrOverEachOtherButNotWhatACoverHides) {
    const std::string dump =
        "canvas Canvas (screen, order 0, scale 1.000)\n"
        "  Menu [0.0 0.0 540.0 960.0]\n"
        "    Hidden [10.0 10.0 100.0 50.0]\n"
        "      - button\n"
        "    Cover [0.0 0.0 540.0 960.0]\n"
        "      - image sprite=\"overlay\" fill=1.00 color=(0.00,0.00,0.00,0.90)\n"
        "    Play [100.0 100.0 200.0 80.0]\n"
        "      - image sprite=\"menu_button\" fill=1.00 color=(1.00,1.00,1.00,1.00)\n"
        "      - button\n"
        "      Text [100.0 100.0 200.0 80.0]\n"
        "        - text \"PLAY\" size=40 color=(1.00,1.00,1.00,1.00) drawn=[160.0 116.0 80.0 48.0]\n"
        "    Title [0.0 150.0 540.0 60.0]\n"
        "      - text \"TWO\nLINES\" size=40 color=(1.00,1.00,1.00,1.00) drawn=[230.0 140.0 80.0 96.0]\n"
        "    Faded [0.0 500.0 540.0 60.0]\n"
        "      - text \"GONE\" size=40 color=(1.00,1.00,1.00,0.00) drawn=[0.0 100.0 80.0 48.0]\n"
        "    Wide [0.0 800.0 540.0 60.0]\n"
        "      - text \"A LINE TOO LONG\" size=40 color=(1.00,1.00,1.00,1.00) drawn=[-30.0 800.0 600.0 48.0]\n"
        "canvas ToastCanvas (screen, order 100, scale 1.000)\n"
        "  Toast [100.0 100.0 300.0 60.0]\n"
        "    - text \"Over everything\" size=40 color=(1.00,1.00,1.00,1.00) drawn=[100.0 100.0 300.0 60.0]\n";
    const std::vector<std::string> faults = LayoutFaults(ReadDump(dump, 540, 960), 540, 960);
    ASSERT_EQ(faults.size(), 4u) << ::testing::PrintToString(faults);
    EXPECT_NE(faults[0].find("Canvas/Menu/Wide text \"A LINE TOO LONG\" [-30 800 600 48] leaves the screen"),
              std::string::npos)
        << faults[0];
    // The two-line title needs twice its box and reaches down into the button and over its label.
    EXPECT_NE(faults[1].find("Canvas/Menu/Title text \"TWO\nLINES\" [230 140 80 96] needs more lines"),
              std::string::npos)
        << faults[1];
    EXPECT_NE(faults[2].find("Canvas/Menu/Play button"), std::string::npos) << faults[2];
    EXPECT_NE(faults[2].find("overlaps Canvas/Menu/Title text \"TWO\nLINES\""), std::string::npos) << faults[2];
    EXPECT_NE(faults[3].find("Canvas/Menu/Play/Text text \"PLAY\""), std::string::npos) << faults[3];
}

struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{540, 960}, {540, 800}, {800, 600}, {1280, 720}, {1920, 1080}, {2560, 1440}};

// A script's screens: dump-ui at a moment, under a name.
struct Visit {
    const char* screen;
    const char* before;  // script lines that open it (times included)
    double dumpAt;
};

// The menu and the screens opened from it (the menu's cover lifts by 5 s).
const Visit kMenuVisits[] = {
    {"menu", "", 6.0},
    {"backpack", "at 6.2 click LevelButton1\n", 6.6},
    {"settings", "at 6.8 click BackpackCloseButton\nat 7.0 click SettingsButton\n", 7.4},
    {"outfit shop", "at 7.6 click SettingsCloseButton\nat 7.8 click ShopButton\n", 8.2},
    {"gifts (special skins)", "at 8.4 click SpecialSkinsButton\n", 8.8},
    {"upgrades", "at 9.0 click UpgradePanelButton\n", 9.4},
    {"wheel", "at 9.6 click ShopCloseButton\nat 9.8 click WheelButton\n", 10.2},
    {"name entry", "at 10.4 click WheelCloseButton\nat 10.6 click LeaderboardButton\n", 11.0},
    {"buy gems", "at 11.2 click NameCloseButton\nat 11.4 click GetGemsButton\n", 11.8},
};
// The leaderboard itself, once the player has a name.
const Visit kRanksVisits[] = {
    {"ranks", "at 6.0 click LeaderboardButton\n", 6.4},
};
// The gift for allowing notifications asks first.
const Visit kNotificationVisits[] = {
    {"notification dialog", "at 6.0 click ShopButton\nat 6.2 click SpecialSkinsButton\nat 6.4 click ShopItem20\n", 6.6},
};
// The first menu after a launch that quit in a wave offers the saved run.
const Visit kResumeVisits[] = {
    {"resume offer", "", 6.0},
};

// The level's screens: a first wave of 8 s (level-ups wait in a wave's last
// seconds), then the boss wave.
const Visit kRunVisits[] = {
    {"level HUD", "", 0.3},
    {"level-up cards", "at 0.4 coin 1\n", 0.8},
    {"pause", "at 1.0 click Card0\nat 1.2 pause\n", 1.4},
    {"gun shop", "at 1.6 resume\n", 9.6},  // the wave's clock stood still for 1 s
    {"win", "at 9.8 next-wave\nat 10.2 boss-killed\n", 11.0},
    {"win: report", "at 11.2 click ReportButton\n", 11.6},
};
const Visit kLoseVisits[] = {
    {"lose: revive offer", "at 0.3 damage 1000\n", 1.0},
    {"lose", "", 4.5},
    {"lose: report", "at 4.7 click ReportButton\n", 5.1},
};

// No regular enemies: their coins would deal more level-ups than the script takes.
constexpr const char* kLevel = R"({"waves": [{"Time": 8, "SpawnRate": 1}, {"Time": 0, "SpawnRate": 1}], "enemyRegistry": [],
    "HP": 100, "Shield": 30, "CurrentLevel": 1, "LevelProgressGainInPercent": 100,
    "LevelProgressDifficulty": 1, "RewardGemAmounts": 5})";

class LayoutSizesTest : public ::testing::Test {
protected:
    struct Plan {
        std::string name;
        std::string args;
        std::vector<Visit> visits;
        double until;
        std::string before;  // a command run on the data folder first ("level ..." gets a script that quits at 1 s)
    };

    // Runs each plan at each size (several at once) and checks every dump.
    void Check(const std::vector<Plan>& plans) {
        const std::string level = dir.path() + "/level.json";
        std::ofstream(level) << kLevel;
        struct Job {
            Size size;
            const Plan* plan;
            std::string folder;
            testing_support::RunResult result;
        };
        std::vector<Job> jobs;
        for (const Size& s : kSizes)
            for (const Plan& p : plans)
                jobs.push_back({s, &p, dir.path() + "/" + p.name + "-" + std::to_string(s.w) + "x" + std::to_string(s.h), {}});
        auto run = [&](Job& j) {
            std::string script;
            for (const Visit& v : j.plan->visits)
                script += std::string(v.before) + "at " + std::to_string(v.dumpAt) + " dump-ui " + j.folder + "/" +
                          v.screen + ".txt\n";
            script += "until seconds " + std::to_string(j.plan->until) + "\n";
            std::filesystem::create_directories(j.folder);
            std::ofstream(j.folder + "/run.txt") << script;
            if (!j.plan->before.empty()) {
                std::string args = j.plan->before;
                if (args.rfind("level", 0) == 0) {
                    std::ofstream(j.folder + "/quit.txt") << "at 1 quit\nuntil quit\n";
                    args += " --level-file " + level + " --script " + j.folder + "/quit.txt";
                }
                j.result = testing_support::RunTarnwick("--quiet --data-dir " + j.folder + "/data " + args);
                if (j.result.rc != 0) return;
            }
            j.result = testing_support::RunTarnwick("--quiet --data-dir " + j.folder + "/data level " + j.plan->args +
                                                    " --screen " + std::to_string(j.size.w) + "x" +
                                                    std::to_string(j.size.h) + " --level-file " + level +
                                                    " --script " + j.folder + "/run.txt");
        };
        std::vector<std::thread> workers;
        const size_t atOnce = 6;
        for (size_t w = 0; w < atOnce; ++w)
            workers.emplace_back([&, w] {
                for (size_t i = w; i < jobs.size(); i += atOnce) run(jobs[i]);
            });
        for (auto& t : workers) t.join();

        for (const Job& j : jobs) {
            const std::string at = std::to_string(j.size.w) + "x" + std::to_string(j.size.h);
            ASSERT_EQ(j.result.rc, 0) << j.plan->name << " at " << at << "\n" << j.result.out;
            for (const Visit& v : j.plan->visits) {
                const std::string dump = ReadAll(j.folder + "/" + v.screen + ".txt");
                ASSERT_FALSE(dump.empty()) << v.screen << " at " << at << "\n" << j.result.out;
                const auto faults = LayoutFaults(ReadDump(dump, static_cast<float>(j.size.w), static_cast<float>(j.size.h)),
                                                 static_cast<float>(j.size.w), static_cast<float>(j.size.h));
                for (const std::string& f : faults) ADD_FAILURE() << v.screen << " at " << at << ": " << f;
            }
        }
    }

    testing_support::TempDir dir;
};

TEST_F(LayoutSizesTest, MenuScreensFitEverySize) {
    Check({{"menu", "--menu", {std::begin(kMenuVisits), std::end(kMenuVisits)}, 12.0, ""},
           {"ranks", "--menu", {std::begin(kRanksVisits), std::end(kRanksVisits)}, 6.6, "prefs set CK_PN Tester"},
           {"notification", "--menu", {std::begin(kNotificationVisits), std::end(kNotificationVisits)}, 6.8, ""},
           {"resume", "--menu", {std::begin(kResumeVisits), std::end(kResumeVisits)}, 6.2, "level 1"}});
}

TEST_F(LayoutSizesTest, LevelScreensFitEverySize) {
    Check({{"run", "1", {std::begin(kRunVisits), std::end(kRunVisits)}, 11.8, ""},
           {"lose", "1", {std::begin(kLoseVisits), std::end(kLoseVisits)}, 5.3, ""}});
}

}  // namespace
