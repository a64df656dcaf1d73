// The level's screens played through the level runner: the script clicks a card
// on each level-up by its name, lets the hero die and lets the revive offer run out.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/runner_fixture.h"

namespace {

using LevelScreensCommandTest = testing_support::RunnerTest;

TEST_F(LevelScreensCommandTest, CardsAreClickedByNameAndAnIgnoredReviveEndsTheRun) {
    // Two waves of 60 s against a script that stops at 8 s, so the run stays in its first wave
    // throughout. HP 100 and Shield 30 together make 130, far below the 1000 damage dealt at 3 s,
    // which is what makes that one hit fatal.
    const std::string level = Write("level.json", R"({"waves": [{"Time": 60, "SpawnRate": 2}, {"Time": 60, "SpawnRate": 2}],
        "HP": 100, "Shield": 30, "CurrentLevel": 1, "LevelProgressGainInPercent": 100,
        "LevelProgressDifficulty": 1, "RewardGemAmounts": 5})");
    const std::string levelUpDump = dir.path() + "/level-up.txt";
    const std::string hudDump = dir.path() + "/hud.txt";
    // The times depend on each other: the first dump at 0.8 must fall between the coin that opens
    // the cards at 0.5 and the click that closes them at 1, and the HUD dump at 2.5 must come
    // after the second pick at 2 but before the fatal hit at 3. Running until 8 leaves room for
    // the revive offer to lapse at about 6.
    const std::string script = Write("run.txt",
                                     "at 0.5 coin 1\n"
                                     "at 0.8 dump-ui " + levelUpDump + "\n"
                                     "at 1 click Card0\n"
                                     "at 1.5 coin 1\n"
                                     "at 1.55 coin 1\n"  // half a level each at level 2
                                     "at 2 click Card2\n"
                                     "at 2.5 dump-ui " + hudDump + "\n"
                                     "at 3 damage 1000\n"
                                     "until seconds 8\n");
    const std::string events = dir.path() + "/events.jsonl";
    testing_support::RunResult r = Run("level --script " + script + " --events " + events + " --level-file " + level);
    ASSERT_EQ(r.rc, 0) << r.out;

    // The deal, the choice, the offer and the end, among the other subsystems' events.
    const std::vector<std::string> watched{"cards_dealt", "level_up", "card_chosen", "revive_offered",
                                           "lose", "revive_declined", "settlement"};
    std::vector<std::string> names;
    std::vector<nlohmann::json> log = Events(events);
    // Filtering keeps the log's order, so the comparison below checks sequence as well as
    // presence, and an unrelated event between two watched ones cannot break it.
    for (const auto& e : log)
        if (std::find(watched.begin(), watched.end(), e["event"].get<std::string>()) != watched.end())
            names.push_back(e["event"]);
    // The two coins at 1.5 and 1.55 add up to one level, so they give a single second deal. The
    // loss is logged after the offer, and settlement waits until the offer is declined.
    EXPECT_EQ(names, (std::vector<std::string>{"cards_dealt", "level_up", "card_chosen",
                                               "cards_dealt", "level_up", "card_chosen", "revive_offered", "lose",
                                               "revive_declined", "settlement"}));
    for (const auto& e : log) {
        if (e["event"] == "cards_dealt") {
            const std::string cards = e["cards"];
            // The cards are one comma-separated string, so two commas mean three entries.
            EXPECT_EQ(std::count(cards.begin(), cards.end(), ','), 2) << "three cards: " << cards;
        }
        if (e["event"] == "revive_declined") {
            // Damage at 3 s plus the 3 s wait gives 6.0.
            EXPECT_NEAR(e["t"].get<double>(), 6.0, 0.1) << "3 s after the loss";
        }
    }

    std::stringstream levelUp, hud;
    // A dump that was never written leaves its string empty, so the searches below fail.
    levelUp << std::ifstream(levelUpDump).rdbuf();
    hud << std::ifstream(hudDump).rdbuf();
    EXPECT_NE(levelUp.str().find("UpgradeShopScreen"), std::string::npos) << levelUp.str();
    EXPECT_NE(levelUp.str().find("RerollButton"), std::string::npos) << levelUp.str();
    for (const char* element : {"GameScreen", "HealthBarFill", "ShieldBarFill", "CoinText", "LevelText", "WaveOfTotalText",
                                "TimerText", "PauseButton"})
        EXPECT_NE(hud.str().find(element), std::string::npos) << element << "\n" << hud.str();
    // First wave of the two in the level file.
    EXPECT_NE(hud.str().find("text \"1/2\""), std::string::npos) << hud.str();
    // An empty dump would also pass this check; the element searches above rule that out.
    EXPECT_EQ(hud.str().find("UpgradeShopScreen"), std::string::npos) << "closed after the pick";
}

}  // namespace
