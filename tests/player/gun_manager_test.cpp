/*
 * Checks how GunManager buys, upgrades, equips, saves and restores guns for two hands. The fixture
 * makes four small guns and a purse of coins; Manager() then builds the manager with its hands and
 * inventory slots and runs one frame, after which the default gun is held. Tests act through the
 * manager and compare its own records with what the hands, slots, coins and toasts show. Restoring
 * takes the owned list first and the held list second, since held guns are checked against owned
 * ones.
 */
#include "player/gun_manager.h"

#include <gtest/gtest.h>

#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "player_fixture.h"
#include "run/state_manager.h"
#include "support/toast_texts.h"
#include "ui/scene_ui.h"
#include "ui/toast_item.h"
#include "ui/toast_system.h"
#include "platform/ui/ui_system.h"

namespace {

// A gun of `levels` levels priced 100, 200, ... (level 0 costs `buy`), each level's
// model counting how often it was built.
GunRef MakeGun(const std::string& name, int levels, int32_t buy, std::shared_ptr<int> builds) {
    auto gun = std::make_shared<GunDataObject>();
    gun->name = name;
    for (int i = 0; i < levels; ++i) {
        auto l = std::make_shared<GunLevelDataObject>();
        l->name = name + " " + std::to_string(i + 1);
        l->gunName = name;
        l->levelIndex = i;
        l->art = "art_" + name;
        l->price = i == 0 ? buy : 100 * i;
        l->Damage = 10.0f * static_cast<float>(i + 1);
        l->FireRateFrequency = 2.0f;
        l->Range = 10.0f;
        l->BulletSpeed = 20.0f;
        l->BulletPoolObjId = "Shot";
        // The builder adds nothing to the object and only counts. It holds its own share of the
        // counter, which all guns of a test have in common.
        l->modelTemplate = {name + "Model", [builds](eng::Object&) { ++*builds; }};
        gun->GunLevels.push_back(l);
    }
    return gun;
}

class GunManagerTest : public player_testing::PlayerTest {
protected:
    // builds has its initialiser at its declaration, so it is already set when the guns made here
    // capture it.
    GunManagerTest() {
        eng::InstallUI(E());
        ui = BuildSceneUI(E());
        eng::Object& r = E().CreateObject("StateManager");
        run = &r.AddComponent<StateManager>();
        run->SetEnabled(false);  // no waves here: only the coins are used
        // Enough for the SMG and the rifle together, but not for the rocket at 5000.
        run->Coins = 1000;
        pistol = MakeGun("Pistol", 3, 0, builds);
        smg = MakeGun("SMG", 2, 150, builds);
        rifle = MakeGun("Rifle", 4, 300, builds);
        rocket = MakeGun("Rocket", 2, 5000, builds);
    }

    GunManager& Manager() {
        eng::Object& o = E().CreateObject("GunManager");
        // The manager is added to an inactive object so that its fields are filled before it
        // starts. Started earlier, it would have no default gun, registry or hands to work with.
        o.SetActive(false);
        GunManager& m = o.AddComponent<GunManager>();
        m.defaultGun = pistol;
        // The ids skip 2 on purpose of the lookup: the rifle has id 3 but sits at index 2, so
        // reading the 3 of a saved "3@0" as a position would give the rocket.
        m.GunRegistry = {{0, pistol}, {1, smg}, {3, rifle}, {4, rocket}};
        // Index 0 is the left hand and 1 the right, in hands, Guns and InventoryUIImages alike.
        // The three must be filled in the same order, because the tests use one index for all of
        // them.
        for (int i = 0; i < 2; ++i) {
            Hand h = MakeHand({0, 1, 0}, i == 0 ? Aim::HandDirection::Left : Aim::HandDirection::Right);
            h.gun->gunParent = &E().CreateObject("Holder", h.object);
            hands[i] = h;
            m.Guns.emplace_back(h.gun);
            eng::Object& slot = E().CreateObject("Slot", ui.canvas);
            m.InventoryUIImages.emplace_back(&slot.AddComponent<eng::Image>());
        }
        o.SetActive(true);
        Frame();  // Start: the default gun
        return m;
    }
    std::vector<std::string> Toasts() const { return testing_support::ToastTexts(ui.toasts); }
    int Errors() const {
        int n = 0;
        for (auto& e : log.entries()) n += e.level == eng::LogLevel::Error;
        return n;
    }

    SceneUI ui;
    StateManager* run = nullptr;
    std::shared_ptr<int> builds = std::make_shared<int>(0);
    GunRef pistol, smg, rifle, rocket;
    // Overwritten by each call of Manager(), so after a second call these are the new manager's
    // hands.
    Hand hands[2];
};

TEST_F(GunManagerTest, AtStartTheDefaultGunGoesToTheLeftHandAndTheRightHandCannotFire) {
    GunManager& m = Manager();
    ASSERT_EQ(m.Purchased.size(), 1u);
    EXPECT_EQ(m.GetHandGun(HandGunIndex::LeftHand), pistol->GunLevels[0]);
    EXPECT_FALSE(m.GetHandGun(HandGunIndex::RightHand));
    // The slot that the next new gun goes into: the right hand, still empty.
    EXPECT_EQ(m.currentSelectHand, 1);
    EXPECT_EQ(hands[0].gun->GunData, pistol->GunLevels[0]);
    EXPECT_FALSE(hands[0].gun->DisableFire);
    EXPECT_TRUE(hands[1].gun->DisableFire);
    EXPECT_EQ(hands[0].gun->gunParent->transform().childCount(), 1);
    EXPECT_TRUE(m.InventoryUIImages[0]->enabled());
    EXPECT_EQ(m.InventoryUIImages[0]->sprite, "art_Pistol");
    EXPECT_FALSE(m.InventoryUIImages[1]->enabled());
    EXPECT_EQ(m.GetGunState(pistol), GunState::PurchasedAndEquipped);
    EXPECT_EQ(m.GetGunState(smg), GunState::NotPurchased);
}

TEST_F(GunManagerTest, NewGunsFillTheRightHandThenReplaceTheHandsAlternately) {
    GunManager& m = Manager();
    m.Purchase(smg);
    EXPECT_EQ(run->Coins, 850);
    EXPECT_EQ(m.GetHandGun(HandGunIndex::RightHand), smg->GunLevels[0]);
    // Filling slot 1 moved the choice to slot 0, so the next new gun replaces the pistol although
    // the SMG came later.
    EXPECT_EQ(m.currentSelectHand, 0);
    m.Purchase(rifle);  // replaces slot 0 (the pistol) and flips
    EXPECT_EQ(m.GetHandGun(HandGunIndex::LeftHand), rifle->GunLevels[0]);
    EXPECT_EQ(m.GetHandGun(HandGunIndex::RightHand), smg->GunLevels[0]);
    EXPECT_EQ(m.currentSelectHand, 1);
    EXPECT_EQ(m.GetGunState(pistol), GunState::PurchasedNotEquipped);
    m.Equip(pistol);  // back into slot 1
    EXPECT_EQ(m.GetHandGun(HandGunIndex::RightHand), pistol->GunLevels[0]);
    EXPECT_EQ(m.GetGunState(smg), GunState::PurchasedNotEquipped);
    // Taking a held gun again only refreshes its own hand.
    m.Equip(rifle);
    EXPECT_EQ(m.GetHandGun(HandGunIndex::LeftHand), rifle->GunLevels[0]);
    // Equipping the pistol into slot 1 moved the choice to 0. Equipping the held rifle did not
    // move it again, or this would be 1.
    EXPECT_EQ(m.currentSelectHand, 0);
    // 1000 - 150 - 300: the two purchases are paid for, while equipping an owned gun is free and
    // shows no toast.
    EXPECT_EQ(run->Coins, 550);
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Purchased Gun!", "Purchased Gun!"}));
}

// The calls marked as doing nothing must leave no toast either, so the list at the end has five
// entries for seven calls.
TEST_F(GunManagerTest, RefusalsTakeNoCoinsAndSayWhy) {
    GunManager& m = Manager();
    m.Purchase(rocket);  // 5000 > 1000
    EXPECT_EQ(m.GetGunState(rocket), GunState::NotPurchased);
    m.Purchase(pistol);  // owned: nothing at all
    m.Upgrade(smg);      // not owned: nothing at all
    run->Coins = 50;
    m.Upgrade(pistol);   // level 1 costs 100
    run->Coins = 1000;
    m.Upgrade(pistol);
    m.Upgrade(pistol);
    // The coins would cover another upgrade, so this refusal comes from the level alone.
    m.Upgrade(pistol);  // level 2 is the last
    EXPECT_EQ(m.GetGunLevel(pistol), 2);
    EXPECT_EQ(run->Coins, 1000 - 100 - 200);
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Not Enough Coins!", "Not Enough Coins For Upgrade!", "Gun Upgraded!",
                                                  "Gun Upgraded!", "This Item is Max Upgraded!"}));
}

TEST_F(GunManagerTest, UpgradingAHeldGunCostsTheNextLevelAndRebuildsItInItsOwnHand) {
    GunManager& m = Manager();
    m.Purchase(smg);
    // The SMG is at level 0, so this is the price of level 1: 100 * 1.
    EXPECT_EQ(m.GetGunUpgradeCost(smg), 100);
    // The counter already includes earlier builds, so only a rise is checked, not an exact number.
    const int before = *builds;
    m.Upgrade(smg);
    EXPECT_EQ(run->Coins, 1000 - 150 - 100);
    EXPECT_EQ(m.GetHandGun(HandGunIndex::RightHand), smg->GunLevels[1]);
    EXPECT_EQ(m.GetHandGun(HandGunIndex::LeftHand), pistol->GunLevels[0]);
    EXPECT_EQ(hands[1].gun->GunData, smg->GunLevels[1]);
    EXPECT_GT(*builds, before);
    // The children are counted after a frame, by which time the replaced model must be gone: one
    // child, not two.
    Frame();
    EXPECT_EQ(hands[1].gun->gunParent->transform().childCount(), 1);
    EXPECT_FALSE(m.IsNextLevelAvailable(smg));
    EXPECT_EQ(m.GetGunUpgradeCost(smg), 100);  // at the last level: its own price
}

TEST_F(GunManagerTest, SavedTextsRoundTripOwnedLevelsAndHands) {
    GunManager& m = Manager();
    run->Coins = 100000;
    m.Upgrade(pistol);
    m.Upgrade(pistol);
    m.Purchase(rifle);
    // Each text is the gun's registry id, an @ and its level: the pistol is id 0 at level 2, the
    // rifle id 3 at level 0. In the held list the position is the hand, left first.
    EXPECT_EQ(m.GetPurchasedGunSaveData(), (std::vector<std::string>{"0@2", "3@0"}));
    EXPECT_EQ(m.GetEquippedGunSaveData(), (std::vector<std::string>{"0@2", "3@0"}));

    // A resumed run: the scene starts with the default gun, then the save is restored.
    E().Destroy(m.gameObject());
    // The frame lets the destroyed manager go before the next one is built.
    Frame();
    GunManager& back = Manager();
    // The owned list must go first: a held gun that is not owned, or is owned at another level, is
    // refused, and the new manager owns only the pistol at level 0.
    EXPECT_TRUE(back.UpdatePurchasedGunFromSavedData({"0@2", "3@0"}));
    EXPECT_TRUE(back.UpdateEquippedGunsFromSavedData({"0@2", "3@0"}));
    EXPECT_EQ(back.GetGunLevel(pistol), 2);
    EXPECT_EQ(back.GetGunLevel(rifle), 0);
    EXPECT_EQ(back.Purchased.size(), 2u);
    EXPECT_EQ(back.GetHandGun(HandGunIndex::LeftHand), pistol->GunLevels[2]);
    EXPECT_EQ(back.GetHandGun(HandGunIndex::RightHand), rifle->GunLevels[0]);
    EXPECT_EQ(back.GetPurchasedGunSaveData(), (std::vector<std::string>{"0@2", "3@0"}));
    EXPECT_EQ(back.GetEquippedGunSaveData(), (std::vector<std::string>{"0@2", "3@0"}));
}

TEST_F(GunManagerTest, ARestoredHeldListWithOneEntryLeavesTheOtherHandUnableToFire) {
    GunManager& m = Manager();
    // Puts a gun in the right hand, so the restore has something to clear. The single entry then
    // lands in the left hand, although the SMG was held in the right.
    m.Purchase(smg);
    ASSERT_FALSE(hands[1].gun->DisableFire);
    EXPECT_TRUE(m.UpdateEquippedGunsFromSavedData({"1@0"}));
    EXPECT_EQ(m.GetHandGun(HandGunIndex::LeftHand), smg->GunLevels[0]);
    EXPECT_FALSE(m.GetHandGun(HandGunIndex::RightHand));
    EXPECT_TRUE(hands[1].gun->DisableFire);
    EXPECT_FALSE(m.InventoryUIImages[1]->enabled());
}

struct DamagedCase {
    const char* name;
    std::vector<std::string> owned;
    std::vector<std::string> held;
};

class GunManagerDamagedTest : public GunManagerTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(GunManagerDamagedTest, IsReportedOnceAndTheRunGoesOnWithTheDefaultGun) {
    GunManager& m = Manager();
    run->Coins = 100000;
    // A second owned and held gun, so that falling back to the default has to remove something.
    m.Purchase(smg);
    const DamagedCase& c = GetParam();
    // Both results are stored before they are combined, so the held list is tried even when the
    // owned one was refused. Only one error may come of the pair.
    const bool ownedTaken = m.UpdatePurchasedGunFromSavedData(c.owned);
    const bool heldTaken = m.UpdateEquippedGunsFromSavedData(c.held);
    EXPECT_FALSE(ownedTaken && heldTaken);
    EXPECT_EQ(Errors(), 1);
    // Ends the test on a wrong size, since the first entry is read next.
    ASSERT_EQ(m.Purchased.size(), 1u);
    EXPECT_EQ(m.Purchased[0].gun, pistol);
    EXPECT_EQ(m.Purchased[0].Level, 0);
    EXPECT_EQ(m.GetHandGun(HandGunIndex::LeftHand), pistol->GunLevels[0]);
    EXPECT_FALSE(m.GetHandGun(HandGunIndex::RightHand));
    EXPECT_TRUE(hands[1].gun->DisableFire);
    // The run goes on: the saved texts are whole again.
    EXPECT_EQ(m.GetPurchasedGunSaveData(), (std::vector<std::string>{"0@0"}));
}

// The cases run from texts that cannot be read, through unknown ids and levels out of range, to
// lists that are well formed but disagree. The SMG has levels 0 and 1, so "1@7" and "1@5" are past
// its last. In HeldAtAnotherLevelThanOwned both levels exist, but the lists name different ones.
// ThreeHands names three real guns for two hands.
INSTANTIATE_TEST_SUITE_P(
    Cases, GunManagerDamagedTest,
    testing::Values(DamagedCase{"NotTwoNumbers", {"0@2", "x@1"}, {"0@2"}},
                    DamagedCase{"TwoSeparators", {"0@1@2"}, {"0@1"}},
                    DamagedCase{"NoSeparator", {"02"}, {"0@2"}},
                    DamagedCase{"UnknownId", {"0@0", "9@0"}, {"9@0"}},
                    DamagedCase{"OwnedLevelPastTheLast", {"0@0", "1@7"}, {"1@7"}},
                    DamagedCase{"HeldLevelPastTheLast", {"0@0", "1@1"}, {"1@5"}},
                    DamagedCase{"NegativeLevel", {"0@-1"}, {"0@0"}},
                    DamagedCase{"HeldGunNotOwned", {"0@0"}, {"3@0"}},
                    DamagedCase{"ThreeHands", {"0@0", "1@0", "3@0"}, {"0@0", "1@0", "3@0"}},
                    DamagedCase{"HeldAtAnotherLevelThanOwned", {"0@0", "1@1"}, {"1@0"}},
                    DamagedCase{"OneGunInBothHands", {"0@0", "1@1"}, {"1@1", "1@1"}}),
    [](const testing::TestParamInfo<DamagedCase>& i) { return std::string(i.param.name); });

TEST_F(GunManagerTest, LosingStopsBothHandsAndAReviveStartsThemAgain) {
    GunManager& m = Manager();
    // Arms the right hand, which cannot fire while empty, so that both hands can be expected to
    // fire after the revive.
    m.Purchase(smg);
    // Stopping goes through the RunGuns interface, so this also checks that the manager can be
    // found that way.
    RunNeighbour<RunGuns>::Find()->ActiveGuns(false);
    for (auto& h : hands) {
        EXPECT_TRUE(h.gun->DisableFire);
        EXPECT_FALSE(h.aim->canAim);
    }
    m.ActiveGuns(true);
    for (auto& h : hands) {
        EXPECT_FALSE(h.gun->DisableFire);
        EXPECT_TRUE(h.aim->canAim);
    }
}

}  // namespace
