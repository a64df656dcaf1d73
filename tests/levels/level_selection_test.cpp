// The level selection of the menu: the buttons' states from the level manager's
// (stored) states, the locked button's toast, the calendar panel's countdown, and
// the stored requests that play, endless and the grid leave once a load is accepted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/level_button.h"
#include "levels/level_buttons_menu.h"
#include "levels/level_timer_ui_event.h"
#include "levels/menu_fixture.h"
#include "levels/open_screen_button.h"
#include "platform/ui/button.h"
#include "levels/play_buttons_event.h"
#include "run/run_neighbours.h"

namespace {

using testing_support::MenuTest;

class LevelSelectionTest : public MenuTest {
protected:
    LevelButton& Button(int level) { return *E().Find("LevelButton" + std::to_string(level))->GetComponent<LevelButton>(); }
};

// [SECTION] Buttons

TEST_F(LevelSelectionTest, ButtonsShowTheStoredStatesOnceTheSelectionOpens) {
    // Stored: day 1 won, day 2 open, day 3 stored locked (the calendar rule opens it),
    // day 4 damaged (repaired to open); nothing stored past day 4.
    Data(StorageCommonKeyType::Levels).Write(std::vector<std::string>{"1", "2", "0", "x"});
    BuildMenu();
    EXPECT_EQ(Button(1).levelState, LevelState::UnlockAndCompleted);
    EXPECT_EQ(ColourOf("LevelButton1"), LevelButton::CompletedColor);
    EXPECT_TRUE(Button(1).completedMark->activeSelf());
    EXPECT_FALSE(Button(2).completedMark->activeSelf());
    for (int level : {2, 3, 4, 31}) {
        EXPECT_EQ(Button(level).levelState, LevelState::UnlockAndNotCompleted) << level;
        EXPECT_EQ(ColourOf("LevelButton" + std::to_string(level)), LevelButton::UnlockedColor) << level;
    }
    // The manager's states as the buttons cache them: a locked day shows locked, and
    // a button past the manager's list counts as locked.
    levels->levelStates[30] = LevelState::Lock;
    levels->levelStates.resize(30);
    levels->levelStates[1] = LevelState::Lock;
    menu->levelSelection->UpdateButtons();
    EXPECT_EQ(ColourOf("LevelButton2"), LevelButton::LockedColor);
    EXPECT_TRUE(Button(2).lockedMark->activeSelf());
    EXPECT_EQ(Button(31).levelState, LevelState::Lock);
    EXPECT_EQ(ColourOf("LevelButton31"), LevelButton::LockedColor);
}

struct LockedCase {
    const char* name;
    const char* dateTime;  // nullptr: no trusted time
    int level;
    const char* toast;
};

class LockedButtonToast : public LevelSelectionTest, public testing::WithParamInterface<LockedCase> {};

TEST_P(LockedButtonToast, ExplainsWhenTheDayOpens) {
    const LockedCase& c = GetParam();
    if (c.dateTime)
        BuildMenu(c.dateTime);
    else
        BuildMenu(std::nullopt);
    levels->levelStates[static_cast<size_t>(c.level - 1)] = LevelState::Lock;
    menu->levelSelection->UpdateButtons();
    Click("LevelButton" + std::to_string(c.level));
    EXPECT_EQ(Toasts(), std::vector<std::string>{c.toast});
    EXPECT_FALSE(Shown("BackpackScreen")) << "a locked day opens no backpack";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LockedButtonToast,
    testing::Values(
        LockedCase{"ThreeDaysAhead", "2026-07-12T10:00:00", 15, "This Level is Locked and it will be open in 3 day(s)."},
        LockedCase{"Today", "2026-07-12T10:00:00", 12, "This Level is Locked"},
        LockedCase{"Past", "2026-07-12T10:00:00", 4, "This Level is Locked"},
        LockedCase{"NoTrustedTimeCountsFromDayZero", nullptr, 2,
                   "This Level is Locked and it will be open in 2 day(s)."}),
    [](const testing::TestParamInfo<LockedCase>& i) { return std::string(i.param.name); });

TEST_F(LevelSelectionTest, AnOpenDayOpensTheBackpackForThatDayWithoutAnAction) {
    BuildMenu();
    Backpack().afterLevelLoadAction = [] {};  // left by an earlier opening
    Click("LevelButton7");
    ASSERT_TRUE(Shown("BackpackScreen"));
    EXPECT_EQ(TextOf("TargetLevelText"), "DAY 7");
    EXPECT_TRUE(Backpack().useTargetLevel);
    EXPECT_EQ(Backpack().targetLevel, 7);
    EXPECT_FALSE(Backpack().afterLevelLoadAction);
}

TEST_F(LevelSelectionTest, TheButtonsAreReadAgainOneSecondAfterTheFirstTrustedTime) {
    BuildMenu(std::nullopt);
    levels->levelStates[5] = LevelState::UnlockAndCompleted;  // changed behind the grid's back
    levels->SaveData();
    time->isUpdatedAtLeastOnce = true;
    time->OnTimeUpdatedForFirstTime.Invoke();
    Seconds(0.9);
    EXPECT_EQ(ColourOf("LevelButton6"), LevelButton::UnlockedColor);
    Seconds(0.2);
    EXPECT_EQ(ColourOf("LevelButton6"), LevelButton::CompletedColor);
}

// [SECTION] Calendar panel

TEST_F(LevelSelectionTest, TheCountdownTicksLocallyUntilANewTrustedTime) {
    BuildMenu();
    LevelTimerUIEvent& calendar = *menu->calendar;
    SetTime("2026-07-12T22:15:30");
    calendar.Tick();
    EXPECT_EQ(TextOf("NextDayTimerText"), "NEXT DAY UNLOCK IN 01:44:29");
    calendar.Tick();  // the same trusted time: one second on, locally
    EXPECT_EQ(TextOf("NextDayTimerText"), "NEXT DAY UNLOCK IN 01:44:28");
    EXPECT_EQ(TextOf("WheelTimerText"), "01:44:28");
    EXPECT_EQ(TextOf("CalendarDayText"), "DAY 12");
    EXPECT_EQ(TextOf("MonthProgressText"), "39%");
    EXPECT_NEAR(menu->calendar->monthProgress->fillAmount(), 12.0f / 31.0f, 1e-6f);

    SetTime("2026-07-31T23:59:59.500");
    calendar.Tick();
    EXPECT_EQ(TextOf("NextDayTimerText"), "NEXT DAY UNLOCK IN 00:00:00");
    EXPECT_EQ(TextOf("CalendarDayText"), "DAY 31");
    EXPECT_EQ(TextOf("MonthProgressText"), "100%");
    EXPECT_FLOAT_EQ(menu->calendar->monthProgress->fillAmount(), 1.0f);

    // Without a trusted time the countdown is blank.
    time->CachedTime.reset();
    calendar.Tick();
    EXPECT_EQ(TextOf("NextDayTimerText"), "");
}

TEST_F(LevelSelectionTest, TheCountdownRunsEverySecondOfUnscaledTime) {
    BuildMenu("2026-07-12T22:15:30");
    auto secondsLeft = [&] {
        const std::string t = TextOf("NextDayTimerText");
        const std::string hms = t.substr(t.size() - 8);
        return std::stoi(hms.substr(0, 2)) * 3600 + std::stoi(hms.substr(3, 2)) * 60 + std::stoi(hms.substr(6, 2));
    };
    const int before = secondsLeft();
    E().SetTimeScale(0.0f);  // an ad on screen
    Seconds(3.0);
    E().SetTimeScale(1.0f);
    EXPECT_EQ(secondsLeft(), before - 3);
}

TEST(LevelTimerText, TimeLeftToTheEndOfTheDay) {
    struct Case {
        eng::DateTime t;
        const char* left;
    };
    for (const Case& c : {Case{{2026, 7, 12, 22, 15, 30}, "01:44:29"}, Case{{2026, 7, 12, 0, 0, 0}, "23:59:59"},
                          Case{{2026, 7, 12, 23, 59, 59, 999}, "00:00:00"}, Case{{2026, 2, 28, 12, 0, 0, 1}, "11:59:59"},
                          Case{{2024, 12, 31, 23, 0, 0}, "00:59:59"}})
        EXPECT_EQ(LevelTimerUIEvent::TimeLeftToEndOfDay(c.t), c.left) << c.t.ToString();
}

// [SECTION] Play, endless and the requests they leave

TEST_F(LevelSelectionTest, PlayAndEndlessLeaveTheirRequestsOnlyOnceTheLoadIsAccepted) {
    BuildMenu();
    Data(StorageCommonKeyType::SavedGame).Write(true);
    Put(StorageCommonKeyType::LevelNumber, 5);

    // Offline: the backpack's play is refused by the manager; nothing is cleared or requested.
    time->CachedTime.reset();
    time->isUpdatedAtLeastOnce = false;
    Click("EndlessButton");
    EXPECT_EQ(TextOf("TargetLevelText"), "ENDLESS MODE");
    Click("BackpackPlayButton");
    EXPECT_FALSE(levels->isLoadingLevel);
    EXPECT_EQ(Toasts(), std::vector<std::string>{LevelManager::kLoadingFailedToast});
    EXPECT_EQ(Data(StorageCommonKeyType::SavedGame).Read(), "True") << "the saved run survives a refused load";
    EXPECT_EQ(Data(StorageCommonKeyType::EndlessMode).Read(), "False") << "no endless request for a later level";

    // Online again: the same press loads, and only now the action runs.
    SetTime("2026-07-12T10:00:00");
    Click("BackpackPlayButton");
    EXPECT_TRUE(levels->isLoadingLevel);
    EXPECT_EQ(levels->loadingLevel, 5) << "endless keeps the last day played";
    EXPECT_EQ(Data(StorageCommonKeyType::SavedGame).Read(), "False");
    EXPECT_EQ(Data(StorageCommonKeyType::EndlessMode).Read(), "True");
    EXPECT_FALSE(Backpack().afterLevelLoadAction) << "run once";
}

TEST_F(LevelSelectionTest, PlayGoesOnWithTheLastDayUntilItIsWonThenTheNext) {
    Put(StorageCommonKeyType::LevelNumber, 5);
    BuildMenu();
    EXPECT_EQ(TextOf("PlayDayText"), "DAY 5");
    Click("PlayButton");
    EXPECT_EQ(TextOf("TargetLevelText"), "DAY 5");
    Data(StorageCommonKeyType::SavedGame).Write(true);
    Click("BackpackPlayButton");
    EXPECT_EQ(levels->loadingLevel, 5);
    EXPECT_EQ(Data(StorageCommonKeyType::SavedGame).Read(), "False");
    EXPECT_EQ(Data(StorageCommonKeyType::EndlessMode).Read(), "False");

    // As if the level had been played and won, and the menu were back.
    levels->isLoadingLevel = false;
    levels->levelStates[4] = LevelState::UnlockAndCompleted;
    levels->SaveData();
    levels->DeactivateLoadingScreen();
    Seconds(0.5);
    Click("BackpackCloseButton");
    Click("PlayButton");
    EXPECT_EQ(TextOf("TargetLevelText"), "DAY 6");
    Click("BackpackPlayButton");
    EXPECT_EQ(levels->loadingLevel, 6);
    EXPECT_EQ(StoredInt(StorageCommonKeyType::LevelNumber), 6);
}

// The saved-run keeper of the scene, when there is one, clears the record itself.
TEST_F(LevelSelectionTest, ThePlayButtonClearsTheSavedRunThroughItsKeeper) {
    struct Keeper : RunSavedGame {
        int resets = 0;
        bool IsGameSaved() override { return true; }
        void SaveCurrentGame(StateManager&) override {}
        void LoadSavedGame(StateManager&) override {}
        void ResetSavedData() override { ++resets; }
    } keeper;
    RunNeighbourToken token = RunNeighbour<RunSavedGame>::RegisterPlain(keeper);
    BuildMenu();
    Click("PlayButton");
    EXPECT_EQ(keeper.resets, 0) << "nothing is cleared before play";
    Click("BackpackPlayButton");
    EXPECT_EQ(keeper.resets, 1);
}

// [SECTION] After a level

TEST_F(LevelSelectionTest, BackFromAWonLevelTheSelectionShowsTheHintUntilItCloses) {
    BuildMenu();
    menu->levelSelection->LoadMenuAfterLevel();
    EXPECT_EQ(TextOf("SelectMenuText"), LevelButtonsMenu::kUnlockHint);
    menu->levelSelection->OpenLevelMenuEvent();
    EXPECT_EQ(TextOf("SelectMenuText"), "");
    menu->levelSelection->LoadMenuAfterLevel();
    ui.uiService->UnLoadUIByType(UIType::LevelSelectMenu);
    ui.uiService->LoadUIByType(UIType::Menu);
    EXPECT_EQ(TextOf("SelectMenuText"), "") << "hidden and shown again: the hint has gone";
}

TEST_F(LevelSelectionTest, HomeFromTheWinScreenAsksForTheSelectionAndFromTheLoseScreenNot) {
    BuildMenu();
    for (bool win : {true, false}) {
        PlayButtonsEvent& home = E().CreateObject("EndControls").AddComponent<PlayButtonsEvent>();
        home.isWinButton = win;
        levels->isLoadingLevel = false;
        levels->OnStartCallback = {};
        home.OnClickHome();
        EXPECT_TRUE(levels->isLoadingLevel) << win;
        EXPECT_EQ(levels->loadingLevel, 0) << win;
        ASSERT_EQ(static_cast<bool>(levels->OnStartCallback), win);
        if (win) {
            levels->OnStartCallback();  // as the loaded menu runs it
            EXPECT_EQ(TextOf("SelectMenuText"), LevelButtonsMenu::kUnlockHint);
        }
    }
}

// [SECTION] Links to the other screens

// The wheel, the outfit shop, the leaderboard, the settings and the get-more-gems
// dialog are built by their own subsystems: a link is dimmed and dead until its
// screen is registered, then it opens it over the menu.
TEST_F(LevelSelectionTest, ALinkOpensItsScreenOnceTheSceneHasIt) {
    eng::Object* wheel = nullptr;
    BuildMenu("2026-07-12T10:00:00", [&](const SceneUI& s) {
        wheel = &E().CreateObject("WheelScreen", s.canvas);
        wheel->SetActive(false);
        s.uiService->TogglableUis.push_back({eng::WeakRef<eng::Object>(wheel), UIType::WheelOfFortuneSpin});
    });
    for (const char* missing : {"ShopButton", "LeaderboardButton", "SettingsButton", "GetGemsButton"}) {
        EXPECT_FALSE(E().Find(missing)->GetComponent<eng::Button>()->interactable) << missing;
        Click(missing);
    }
    EXPECT_TRUE(E().Find("WheelButton")->GetComponent<eng::Button>()->interactable);
    EXPECT_FALSE(wheel->activeSelf());
    Click("WheelButton");
    EXPECT_TRUE(wheel->activeSelf());
    EXPECT_TRUE(Shown("MainMenu")) << "opened over the menu";
}

}  // namespace
