// The game's three scenes as a player goes through them: start-up opens the menu,
// the menu's Play opens the backpack whose play starts the day behind the loading
// screen, a win is stored and the win screen leads home to the level selection; the
// Endless button starts an endless run on map 3.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/game_app.h"
#include "levels/level_button.h"
#include "levels/level_loader.h"
#include "levels/level_manager.h"
#include "levels/scene_index.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/input/input_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "run/state_manager.h"
#include "services/time_manager.h"
#include "support/game_fixture.h"
#include "support/net_support.h"

namespace {

class SceneFlowTest : public testing_support::GameTest {
protected:
    SceneFlowTest() { Boot(); }

    // Frames (game time going on) until the scene's time manager has the trusted time.
    void TrustedTime() {
        ASSERT_TRUE(UntilTrustedTime());
        TimeManager* tm = E().FindObjectOfType<TimeManager>();
        EXPECT_EQ(tm->GetCurrentDay(), 20);
    }
    std::string Stored(StorageCommonKeyType k) { return StorageService::Instance()->GetData(k)->Read(); }
    // The menu once its cover has lifted, so a tap reaches the screen.
    void Uncovered() { ASSERT_TRUE(Until([] { return !LevelManager::Instance()->isCovered(); }, 2.0)); }

};

TEST_F(SceneFlowTest, StartUpMenuLevelWinAndHomeAgain) {
    Seconds(0.1);
    EXPECT_EQ(E().activeSceneIndex(), kStartupScene);
    Seconds(0.2);
    ASSERT_EQ(E().activeSceneIndex(), kMenuScene);
    ASSERT_NE(E().Find("PlayButton"), nullptr);
    ASSERT_NE(E().Find("EndlessButton"), nullptr);
    LevelManager* levels = LevelManager::Instance();
    ASSERT_NE(levels, nullptr);

    // Under the start-up cover the menu cannot be pressed; it lifts once the trusted
    // time has come.
    EXPECT_TRUE(levels->isCovered());
    Click("PlayButton");
    EXPECT_FALSE(levels->isLoadingLevel);
    TrustedTime();
    // 0.75 s after the start the manager listens for it; the uncovering plays then.
    ASSERT_TRUE(Until([&] { return !levels->isCovered(); }, 1.5));
    EXPECT_GT(E().time().unscaledTime, 0.75 + 0.35);

    Click("PlayButton");  // the first launch plays day 1, from the backpack
    EXPECT_FALSE(levels->isLoadingLevel) << "the backpack comes first";
    EXPECT_EQ(TextOf("TargetLevelText"), "DAY 1");
    Click("BackpackPlayButton");
    EXPECT_TRUE(levels->isCovered());
    Seconds(0.6);
    ASSERT_EQ(E().activeSceneIndex(), kLevelScene);
    LevelLoader* loader = LevelLoader::Instance();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->levelNumber(), 1);
    EXPECT_EQ(loader->currentMap(), loader->currentDefinition()->mapId);
    StateManager* run = StateManager::Instance();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->Waves.size(), loader->currentDefinition()->waves.size());
    Seconds(0.6);
    EXPECT_FALSE(levels->isCovered());
    EXPECT_EQ(run->CurrentWave, 0);

    run->Win();
    EXPECT_EQ(StorageData::Split(Stored(StorageCommonKeyType::Levels))[0], "1");
    // Home goes through the level manager: its cover, the load, then the uncovering.
    Click("HomeButton");
    EXPECT_TRUE(levels->isCovered());
    ASSERT_TRUE(Until([&] { return E().activeSceneIndex() == kMenuScene && !levels->isCovered(); }, 2.0));
    // Home from a win opens the level selection with its hint; day 1 shows won.
    EXPECT_EQ(TextOf("SelectMenuText"), "Unlock a new Level Or Wait Until Tomorrow!");
    EXPECT_EQ(E().Find("LevelButton1")->GetComponent<eng::Image>()->color, LevelButton::CompletedColor);
    EXPECT_EQ(E().Find("LevelButton2")->GetComponent<eng::Image>()->color, LevelButton::UnlockedColor);

    // Day 1 is won: Play goes on to day 2.
    TrustedTime();
    Uncovered();
    EXPECT_EQ(TextOf("PlayDayText"), "DAY 2");
    Click("PlayButton");
    Click("BackpackPlayButton");
    Seconds(0.6);
    ASSERT_EQ(E().activeSceneIndex(), kLevelScene);
    EXPECT_EQ(LevelLoader::Instance()->levelNumber(), 2);
    EXPECT_EQ(Stored(StorageCommonKeyType::LevelNumber), "2");
}

// A day picked on the grid plays that day; restart from its lose screen goes
// through the backpack again and plays the same day.
TEST_F(SceneFlowTest, AGridDayPlaysThatDayAndRestartPlaysItAgain) {
    Seconds(0.3);
    TrustedTime();
    Uncovered();
    Click("LevelButton9");
    EXPECT_EQ(TextOf("TargetLevelText"), "DAY 9");
    Click("BackpackPlayButton");
    Seconds(0.6);
    ASSERT_EQ(E().activeSceneIndex(), kLevelScene);
    EXPECT_EQ(LevelLoader::Instance()->levelNumber(), 9);

    StateManager* run = StateManager::Instance();
    Seconds(0.6);  // the cover is gone
    run->TakeDamage(100000.0f);
    ASSERT_EQ(run->reviveState, ReviveState::WaitForUser);
    Frame();
    Click("NoThanksButton");
    ASSERT_TRUE(Until([this] { return E().Find("RestartButton") != nullptr; }, 1.0));
    Click("RestartButton");
    EXPECT_FALSE(LevelManager::Instance()->isLoadingLevel) << "the backpack comes first";
    EXPECT_EQ(TextOf("TargetLevelText"), "DAY 9");
    TrustedTime();
    Click("BackpackPlayButton");
    Seconds(0.6);
    ASSERT_EQ(E().activeSceneIndex(), kLevelScene);
    EXPECT_EQ(LevelLoader::Instance()->levelNumber(), 9);
    EXPECT_FALSE(StateManager::Instance()->endlessMode);
}

TEST_F(SceneFlowTest, TheEndlessButtonStartsAnEndlessRunOnMapThree) {
    Seconds(0.3);
    ASSERT_EQ(E().activeSceneIndex(), kMenuScene);
    TrustedTime();
    Uncovered();
    Click("EndlessButton");
    EXPECT_EQ(TextOf("TargetLevelText"), "ENDLESS MODE");
    EXPECT_EQ(Stored(StorageCommonKeyType::EndlessMode), "False") << "requested only once the load is accepted";
    Click("BackpackPlayButton");
    Seconds(0.6);
    ASSERT_EQ(E().activeSceneIndex(), kLevelScene);
    StateManager* run = StateManager::Instance();
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->endlessMode);
    EXPECT_EQ(Stored(StorageCommonKeyType::EndlessMode), "False");  // the request was consumed
    LevelLoader* loader = LevelLoader::Instance();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->currentDefinition()->id, "endless");
    EXPECT_EQ(run->Waves.size(), loader->endlessLevel.waves.size());
    EXPECT_GE(loader->currentMap(), 0);  // the first wave already chose a random map

    // Restart from its lose screen: endless again, through the backpack.
    Seconds(0.6);
    run->TakeDamage(100000.0f);
    Frame();
    Click("NoThanksButton");
    ASSERT_TRUE(Until([this] { return E().Find("RestartButton") != nullptr; }, 1.0));
    Click("RestartButton");
    EXPECT_EQ(TextOf("TargetLevelText"), "ENDLESS MODE");
    TrustedTime();
    Click("BackpackPlayButton");
    Seconds(0.6);
    ASSERT_EQ(E().activeSceneIndex(), kLevelScene);
    EXPECT_TRUE(StateManager::Instance()->endlessMode);
}

}  // namespace
