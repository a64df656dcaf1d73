// The backpack screen: what it names and shows, purchases paid in gems (refused when
// short, never over a damaged count), and the gem counters refreshed after a purchase.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "levels/menu_fixture.h"
#include "ui/togglable_ui.h"

namespace {

using testing_support::MenuTest;

// Reaches the backpack through the menu's play button, so BuildMenu must come first, and the
// stored values before it where the screen should show them from the start.
class BackpackTest : public MenuTest {
protected:
    void Open() {
        Click("PlayButton");
        // A failed assert here leaves only Open; the test that called it carries on.
        ASSERT_TRUE(Shown("BackpackScreen"));
    }
};

TEST_F(BackpackTest, ATokenCostsOneThousandGemsAndASecondOneIsRefusedWhenShort) {
    // Pays for one token at 1000 and leaves 500, too little for a second.
    Put(StorageCommonKeyType::Currency, 1500);
    BuildMenu();
    Open();
    EXPECT_EQ(TextOf("FreeReviveAmountText"), "0");
    EXPECT_TRUE(Shown("FreeReviveWarning"));
    // Costs are written with a thousands separator, the gem counters without: compare "1500"
    // below.
    EXPECT_EQ(TextOf("FreeReviveCostText"), "1,000");
    EXPECT_EQ(TextOf("StartCoinCostText"), "1,000");
    EXPECT_EQ(TextOf("BackpackGemText"), "1500");

    Click("BuyFreeReviveButton");
    EXPECT_EQ(StoredInt(StorageCommonKeyType::Currency), 500);
    EXPECT_EQ(StoredInt(StorageCommonKeyType::FreeRevive), 1);
    EXPECT_EQ(TextOf("FreeReviveAmountText"), "1");
    EXPECT_FALSE(Shown("FreeReviveWarning"));
    EXPECT_EQ(TextOf("BackpackGemText"), "500") << "every gem counter follows";
    EXPECT_EQ(TextOf("GemText"), "500");

    // Short: nothing changes; without the get-more-gems dialog in the scene, a toast.
    Click("BuyFreeReviveButton");
    EXPECT_EQ(StoredInt(StorageCommonKeyType::Currency), 500);
    EXPECT_EQ(StoredInt(StorageCommonKeyType::FreeRevive), 1);
    // The whole list is compared, so this also shows that the purchase that went through gave no
    // toast.
    EXPECT_EQ(Toasts(), std::vector<std::string>{BackpackUI::kNotEnoughGemsToast});
}

TEST_F(BackpackTest, ShortOfGemsOpensTheGetMoreGemsDialogWhenTheSceneHasOne) {
    // One gem short of the price of 1000.
    Put(StorageCommonKeyType::Currency, 999);
    eng::Object* dialog = nullptr;
    BuildMenu("2026-07-12T10:00:00", [&](const SceneUI& s) {
        dialog = &E().CreateObject("BuyGemsDialog", s.canvas);
        dialog->SetActive(false);
        // The backpack finds the dialog by its type in the service's list, so this entry is what
        // turns the toast into a dialog.
        s.uiService->TogglableUis.push_back({eng::WeakRef<eng::Object>(dialog), UIType::BuyGems});
    });
    Open();
    Click("BuyStartCoinButton");
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_TRUE(Toasts().empty());
    EXPECT_EQ(StoredInt(StorageCommonKeyType::BackpackStartCoin), 0);
    EXPECT_EQ(StoredInt(StorageCommonKeyType::Currency), 999);
}

TEST_F(BackpackTest, AStartCoinBonusIsBoughtAndItsMarkerHides) {
    Put(StorageCommonKeyType::Currency, 3000);
    Put(StorageCommonKeyType::BackpackStartCoin, 2);
    BuildMenu();
    Open();
    EXPECT_EQ(TextOf("StartCoinAmountText"), "2");
    EXPECT_FALSE(Shown("StartCoinWarning"));
    Click("BuyStartCoinButton");
    EXPECT_EQ(StoredInt(StorageCommonKeyType::BackpackStartCoin), 3);
    EXPECT_EQ(StoredInt(StorageCommonKeyType::Currency), 2000);
    EXPECT_EQ(StoredInt(StorageCommonKeyType::FreeRevive), 0);
}

// A damaged count or balance buys nothing and writes nothing; the engine logs why.
TEST_F(BackpackTest, ADamagedCountOrBalanceIsNeverWrittenOver) {
    Put(StorageCommonKeyType::Currency, 5000);
    BuildMenu();
    Open();
    // Damaged only after the screen is open, so the click has to read storage again and can't rely
    // on the count it showed.
    Store().SetString(Data(StorageCommonKeyType::FreeRevive).Key(), "not a number");
    Click("BuyFreeReviveButton");
    // The price must not be lost when the count can't be raised.
    EXPECT_EQ(StoredInt(StorageCommonKeyType::Currency), 5000);
    EXPECT_EQ(Store().GetString(Data(StorageCommonKeyType::FreeRevive).Key(), ""), "not a number");

    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "'BackpackScreen' in event listener: The stored value of 'PS_FR'"));

    // The revive count is still damaged, so the other item is bought here: only the balance can
    // stop this one.
    Store().SetString(Data(StorageCommonKeyType::Currency).Key(), "garbled");
    Click("BuyStartCoinButton");
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "the stored gem balance cannot be read"));
    EXPECT_EQ(StoredInt(StorageCommonKeyType::BackpackStartCoin), 0);
    EXPECT_EQ(Store().GetString(Data(StorageCommonKeyType::Currency).Key(), ""), "garbled");
}

// A bonus bought on a full count is paid and the count stays at the limit.
TEST_F(BackpackTest, ABonusBoughtOnAFullCountKeepsItAtTheLimit) {
    Put(StorageCommonKeyType::Currency, 3000);
    // One more would overflow a signed int, so the count has to be capped rather than added to.
    Put(StorageCommonKeyType::BackpackStartCoin, std::numeric_limits<int>::max());
    BuildMenu();
    Open();
    Click("BuyStartCoinButton");
    EXPECT_EQ(StoredInt(StorageCommonKeyType::BackpackStartCoin), std::numeric_limits<int>::max());
    EXPECT_EQ(StoredInt(StorageCommonKeyType::Currency), 2000);
}

TEST_F(BackpackTest, TheLabelNamesTheDayOrEndlessUntilTheScreenCloses) {
    Put(StorageCommonKeyType::LevelNumber, 4);
    BuildMenu();
    Click("EndlessButton");
    EXPECT_EQ(TextOf("TargetLevelText"), "ENDLESS MODE");
    // Stored behind the open screen's back, just enough for one purchase, which makes the screen
    // refresh.
    Put(StorageCommonKeyType::Currency, 1000);
    Click("BuyStartCoinButton");
    EXPECT_EQ(TextOf("TargetLevelText"), "ENDLESS MODE") << "kept by a refresh";
    // Closing drops the endless choice, so the play button names the day again.
    Click("BackpackCloseButton");
    EXPECT_FALSE(Shown("BackpackScreen"));
    Click("PlayButton");
    EXPECT_EQ(TextOf("TargetLevelText"), "DAY 4");

    struct Case {
        LoadLevelType type;
        int day;
    };
    levels->levelStates[4] = LevelState::Lock;  // the day after 4 is locked: next stays on 4
    for (Case c : {Case{LoadLevelType::FirstLevel, 1}, Case{LoadLevelType::currentLevel, 4},
                   Case{LoadLevelType::nextLevel, 4}}) {
        Backpack().Display(c.type, {});
        EXPECT_EQ(TextOf("TargetLevelText"), "DAY " + std::to_string(c.day)) << static_cast<int>(c.type);
    }
    // States are indexed from 0, so entry 4 is day 5. Once it is unlocked, the next level moves
    // from 4 to 5.
    levels->levelStates[4] = LevelState::UnlockAndNotCompleted;
    Backpack().Display(LoadLevelType::nextLevel, {});
    EXPECT_EQ(TextOf("TargetLevelText"), "DAY 5");
}

TEST_F(BackpackTest, PlayLoadsTheChosenDayByNumberEvenWithoutATrustedTime) {
    BuildMenu(std::nullopt);
    Click("LevelButton3");
    Click("BackpackPlayButton");
    EXPECT_TRUE(levels->isLoadingLevel);
    EXPECT_EQ(levels->loadingLevel, 3);
    // Loading is only requested here, with a delay; the test reads the request and doesn't wait
    // for the scene.
    EXPECT_FLOAT_EQ(levels->loadingLevelDelay, BackpackUI::kLoadDelay);
}

}  // namespace
