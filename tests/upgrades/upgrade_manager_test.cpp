// The registry of permanent upgrades: bought levels raising a run's starting values,
// purchases in the currency of the level being bought, the stored form and its
// repair, and the upgrade buttons of the shop's panel.
#include "upgrades/upgrade_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/text.h"
#include "shop/progress_fixture.h"
#include "shop/shop_button_update_after_ad_reward.h"
#include "upgrades/upgradable_value.h"
#include "upgrades/upgrade_panel.h"
#include "upgrades/upgrade_ui_button.h"

namespace {

using Key = StorageCommonKeyType;

// The rarity is left at its default, which is why the button test reads COMMON.
UpgradeLevel Level(UsedCurrencyType currency, int price, Effect effect) {
    UpgradeLevel l;
    l.UsedCurrency = currency;
    l.price = price;
    l.effects = {effect};
    return l;
}

Effect Pct(EffectArea area, float amount) { return {area, EffectType::IncreaseByPercentage, amount}; }

// Health: one watched ad for +10 %, then 250 gems for +20 %, then 500 for +50 %.
// Power: 100 gems for +5 damage.
std::vector<UpgradeDataObject> Upgrades() {
    UpgradeDataObject hp;
    hp.id = 0;
    hp.title = "Health";
    // Prices are in the currency of their own level, so the first purchase here takes from the ad
    // count and the later ones from the gems.
    hp.Levels = {Level(UsedCurrencyType::RewardAds, 1, Pct(EffectArea::HP, 10)),
                 Level(UsedCurrencyType::MainGameCurrency, 250, Pct(EffectArea::HP, 20)),
                 Level(UsedCurrencyType::MainGameCurrency, 500, Pct(EffectArea::HP, 50))};
    UpgradeDataObject power;
    power.id = 1;
    power.title = "Power";
    power.Levels = {Level(UsedCurrencyType::MainGameCurrency, 100, {EffectArea::Damage, EffectType::IncreaseByAmount, 5})};
    return {hp, power};
}

class UpgradeManagerTest : public testing_support::ProgressTest {
protected:
    using ProgressTest::ProgressTest;
    // The stored levels are read while the manager is created, so a test that needs some must
    // store them before calling this.
    UpgradeManager& Make() { return UpgradeManager::Create(E(), Upgrades()); }
};

TEST_F(UpgradeManagerTest, BoughtLevelsRaiseTheRunsStartingValuesInLevelOrder) {
    // Both values exist before the manager does, so Reset has to look for the bought levels at the
    // time of the call.
    UpgradableValue hp{100, 0, EffectArea::HP, 0};
    UpgradableValue damage{100, 0, EffectArea::Damage, 0};
    UpgradeManager& m = Make();
    hp.Reset();
    EXPECT_EQ(hp.Get(), 100) << "nothing bought";

    // The level is set straight on the register, without a purchase or a save; the next Reset must
    // already see it.
    m.GetRegister(0)->currentLevel = 2;
    hp.Reset();
    damage.Reset();
    EXPECT_FLOAT_EQ(hp.Get(), 132.0f) << "+10 % then +20 %; the third level is not bought";
    EXPECT_EQ(damage.Get(), 100) << "only effects of exactly the value's area count";
    // The caller's own number is the start: 110 becomes 121 and then 145.2.
    EXPECT_FLOAT_EQ(m.GetSavedUpgradedValue(EffectArea::HP, 110), 145.2f);
}

TEST_F(UpgradeManagerTest, StoredLevelsAreRestoredAndWrittenAsIdAtLevel) {
    Store(Key::CharacterUpgrade, "0@2&1@1");
    UpgradeManager& m = Make();
    EXPECT_EQ(m.GetRegister(0)->currentLevel, 2);
    EXPECT_EQ(m.GetRegister(1)->currentLevel, 1);
    m.GetRegister(0)->currentLevel = 3;
    m.GetRegister(1)->currentLevel = 0;
    m.SaveDataToMemory();
    // Every register is written, including the one at level 0, which stays in the text as 1@0.
    EXPECT_EQ(Stored(Key::CharacterUpgrade), "0@3&1@0");
    // Reading a well-formed text must not set off the repair.
    EXPECT_FALSE(log.Contains("damaged"));
}

TEST_F(UpgradeManagerTest, APurchasePaysTheLevelBeingBoughtInItsOwnCurrency) {
    struct Case {
        const char* name;
        int level, gems, ads;
        bool bought;
        int gemsAfter, adsAfter, levelAfter;
    };
    // In the second case the character owns level 1 and buys level 2 at 250 gems: 300 leaves 50,
    // and the 5 ads stay as they are.
    const Case cases[] = {
        {"the first level costs one watched ad", 0, 1000, 1, true, 1000, 0, 1},
        // The owned level is priced in ads, the next one in gems: the gems pay.
        {"the second level costs gems, not ads", 1, 300, 5, true, 50, 5, 2},
        {"exactly the price leaves nothing", 1, 250, 0, true, 0, 0, 2},
        {"one gem short buys nothing", 1, 249, 3, false, 249, 3, 1},
        {"too few ads buy nothing", 0, 5000, 0, false, 5000, 0, 0},
        {"nothing is left to buy", 3, 9999, 9, false, 9999, 9, 3},
    };
    UpgradeManager& m = Make();
    UpgradeRegister& hp = *m.GetRegister(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One manager serves all the cases, so the level, both balances and the stored text are
        // set anew each time.
        hp.currentLevel = c.level;
        Store(Key::Currency, c.gems);
        Store(Key::RewardAd, c.ads);
        // A marker that no save would produce: if it is still there afterwards, the refused
        // purchase wrote nothing.
        Store(Key::CharacterUpgrade, "unchanged");
        EXPECT_EQ(hp.Purchase(m, *storage), c.bought);
        EXPECT_EQ(StoredInt(Key::Currency), c.gemsAfter);
        EXPECT_EQ(StoredInt(Key::RewardAd), c.adsAfter);
        EXPECT_EQ(hp.currentLevel, c.levelAfter);
        EXPECT_EQ(Stored(Key::CharacterUpgrade), c.bought ? "0@" + std::to_string(c.levelAfter) + "&1@0" : "unchanged");
    }
}

TEST_F(UpgradeManagerTest, APurchaseWithoutAStoredBalanceFailsNamingIt) {
    UpgradeManager& m = Make();
    // A missing balance is not the same as 0: with 0 gems Purchase would return false, without the
    // key it must throw.
    eng::PreferenceStore::Current().DeleteKey(StorageCommonKeys::CurrencyKey);
    UpgradeRegister& power = *m.GetRegister(1);
    try {
        power.Purchase(m, *storage);
        FAIL() << "expected StorageRegistryError";
    } catch (const StorageRegistryError& e) {
        EXPECT_STREQ(e.what(), "Storage Registry Currency not exist");
    }
    // The level must not have been raised by the time the balance turns out to be missing.
    EXPECT_EQ(power.currentLevel, 0);
}

class UpgradeWriteFailureTest : public UpgradeManagerTest {
protected:
    UpgradeWriteFailureTest() : UpgradeManagerTest(/*failingStore=*/true) {}
};

TEST_F(UpgradeWriteFailureTest, ALevelThatCannotBeStoredIsNotPaidFor) {
    UpgradeManager& m = Make();
    Store(Key::Currency, 500);
    // Only storing the levels is made to fail. The 500 gems cover the price of 100, so the
    // purchase gets as far as that write.
    failing->failKey = std::string(StorageCommonKeys::CharacterUpgradeKey);
    UpgradeRegister& power = *m.GetRegister(1);
    EXPECT_THROW(power.Purchase(m, *storage), eng::PreferenceStoreError);
    // Gems taken before the failed write would have to show here as 400.
    EXPECT_EQ(StoredInt(Key::Currency), 500);
    // The level in memory must match the store too, or the player would hold a level that is lost
    // on the next start.
    EXPECT_EQ(power.currentLevel, 0);
}

TEST_F(UpgradeManagerTest, ADamagedStoreIsReportedOnceAndRepairedKeepingWhatReads) {
    struct Case {
        const char* stored;
        int hp, power;
    };
    // Each entry is judged by itself, so a bad one does not cost the player the good ones: in the
    // first case upgrade 0 falls to level 0 while upgrade 1 keeps its level. In the second, 9
    // becomes 3 because Health has three levels.
    const Case cases[] = {
        {"0@x&1@1", 0, 1},      // not a number
        {"0@9&1@0", 3, 0},      // past the last level: the last
        {"0@-1&1@1", 0, 1},     // below none
        {"7@2&0@1", 1, 0},      // no such upgrade
        {"0@1&0@2", 2, 0},      // twice: the most bought
        {"garbage", 0, 0},      // no separator
        {"0@1@1&1@1", 0, 1},    // two separators
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Without this the count below would include the reports of earlier cases.
        log.Clear();
        Store(Key::CharacterUpgrade, c.stored);
        UpgradeManager& m = Make();
        EXPECT_EQ(m.GetRegister(0)->currentLevel, c.hp);
        EXPECT_EQ(m.GetRegister(1)->currentLevel, c.power);
        EXPECT_EQ(log.Count("damaged"), 1);
        const std::string repaired = "0@" + std::to_string(c.hp) + "&1@" + std::to_string(c.power);
        // The repaired text is written back during the reading itself, with no call to
        // SaveDataToMemory.
        EXPECT_EQ(Stored(Key::CharacterUpgrade), repaired);
        // The next reading finds nothing to report.
        m.UpdateDataFromMemory();
        EXPECT_EQ(log.Count("damaged"), 1);
        // The next case needs a manager that reads the store afresh, so this one is destroyed and
        // a frame is run before Make is called again.
        E().Destroy(m.gameObject());
        Frame();
    }
}

// [SECTION] The upgrade buttons

class UpgradeButtonTest : public UpgradeManagerTest {
protected:
    UpgradeButtonTest() {
        EnableAds();
        // The manager comes before the panel, whose buttons show and buy the levels it holds.
        manager = &Make();
        eng::Object& panel = E().CreateObject("UpgradePanel", ui.canvas);
        eng::EnsureRect(panel).StretchToParent();
        // The panel gets its own copy of the upgrade list, so the ids in it must agree with those
        // the manager was created with.
        E().Build([&] { buttons = BuildUpgradePanel(E(), panel, Upgrades(), ui.toasts); });
        E().CreateObject("AdRefresh").AddComponent<ShopButtonUpdateAfterAdReward>();
        Frame();
    }
    std::string Text(const char* path) {
        eng::Transform* t = buttons[0]->gameObject().transform().Find(path);
        return t ? t->gameObject().GetComponent<eng::Text>()->text : "<none>";
    }
    bool Shown(const char* path) {
        eng::Transform* t = buttons[0]->gameObject().transform().Find(path);
        // A child under a hidden parent counts as hidden, and so does a path that is not found.
        return t && t->gameObject().activeInHierarchy();
    }
    UpgradeManager* manager = nullptr;
    std::vector<UpgradeUIButton*> buttons;
};

TEST_F(UpgradeButtonTest, TheAdPricedLevelIsEarnedOnThePanelThenTheGemLevelsToTheTop) {
    // The button shows the title in capitals, while the message after a purchase keeps it as
    // "Health".
    EXPECT_EQ(Text("Title"), "HEALTH");
    EXPECT_EQ(Text("Rarity"), "COMMON");
    EXPECT_EQ(Text("ChangeValue"), "+ 10%");
    EXPECT_EQ(Text("Price/PriceText"), "ADS 0/1");
    EXPECT_TRUE(Shown("Price/AdIcon"));
    EXPECT_FALSE(Shown("Price/GemIcon"));

    // Too few ads watched: the click shows one; the count it earns shows at once.
    Click("Upgrade0");
    // Stops the test if the click opened no ad, since there would be nothing for FinishAd to
    // finish.
    ASSERT_TRUE(provider->screen().has_value()) << "a rewarded ad is on screen";
    FinishAd();
    EXPECT_EQ(StoredInt(Key::RewardAd), 1);
    EXPECT_EQ(Text("Price/PriceText"), "ADS 1/1");

    Click("Upgrade0");
    EXPECT_EQ(LastToast(), "Character upgraded! now you have + 10% in Health");
    // Buying the level uses up the watched ad, so the count goes from 1 back to 0.
    EXPECT_EQ(StoredInt(Key::RewardAd), 0);
    EXPECT_EQ(Stored(Key::CharacterUpgrade), "0@1&1@0");
    // The level shown is the one now owned, while the price beside it already belongs to the next
    // one.
    EXPECT_EQ(Text("Level"), "LV 1/3");
    EXPECT_EQ(Text("Price/PriceText"), "250");
    EXPECT_TRUE(Shown("Price/GemIcon"));

    Click("Upgrade0");
    EXPECT_EQ(LastToast(), "Not enough Gems");
    EXPECT_EQ(manager->GetRegister(0)->currentLevel, 1);

    // Exactly the price of both remaining levels, 250 and 500, so two clicks must end at 0 gems.
    Store(Key::Currency, 750);
    Click("Upgrade0");
    Click("Upgrade0");
    // The message gives the amount of the level just bought, not the total of all three.
    EXPECT_EQ(LastToast(), "Character upgraded! now you have + 50% in Health");
    EXPECT_EQ(StoredInt(Key::Currency), 0);
    EXPECT_TRUE(Shown("FullyUpgraded"));
    EXPECT_FALSE(Shown("Price"));
    EXPECT_FALSE(Shown("ChangeValue"));
    // A button at the top level still answers a click, but only with a message.
    Click("Upgrade0");
    EXPECT_EQ(LastToast(), "This item is fully upgraded");
}

TEST_F(UpgradeButtonTest, ADamagedBalanceRefusesThePurchaseWithAMessage) {
    // The balance is present but does not read as a number. The click has to turn that failure
    // into a message instead of letting it escape.
    Store(Key::Currency, "not a number");
    manager->GetRegister(1)->currentLevel = 0;
    Click("Upgrade1");
    EXPECT_EQ(LastToast(), "Something went wrong. Please try again later");
    EXPECT_EQ(manager->GetRegister(1)->currentLevel, 0);
    // The unreadable text must stay as it was, not be replaced by a balance of 0 or a new number.
    EXPECT_EQ(Stored(Key::Currency), "not a number");
}

}  // namespace
