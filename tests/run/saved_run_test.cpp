// The saved run in the real level scene: what a pause stores, what the next start of
// the level restores (the wave from its beginning, coins, progress, vitals, cards
// and guns), when nothing is stored, and the records a level start refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/gun_content.h"
#include "run/game_data.h"
#include "run/level_scene_fixture.h"
#include "upgrades/card_manager.h"

namespace {

using Key = StorageCommonKeyType;

// The first number is the wave's length in seconds. A full 40 is easy to tell from the 17 seconds
// left that the pause test stores, and five waves keep wave index 3 inside the table.
const std::vector<Wave> kFiveWaves{{40, 1.0f}, {40, 1.0f}, {40, 1.0f}, {40, 1.0f}, {60, 1.0f}};

class SavedRunTest : public testing_support::LevelSceneTest {
protected:
    // Needs a launched level, as the result is dereferenced unchecked. It is looked up on each
    // call because a test may launch the level more than once.
    CardManager& Cards() { return *E().FindObjectOfType<CardManager>(); }

    // A whole record of level 1 in wave 1, written as the game writes it.
    void StoreRecord() {
        StorageService& s = *StorageService::Instance();
        // One group, so the entries are stored together and not as a partly written record.
        StorageService::WriteGroup([&] {
            s.GetData(Key::SavedGame)->Write(true);
            // Waves count from 0, so this is the second one and needs a table of at least two.
            s.GetData(Key::SavedCurrentWave)->Write(1);
            s.GetData(Key::SavedUpgrades)->Write(std::vector<std::string>{});
            // Gun id, then level: "0@1" is the Pistol at level 1, as the accepted case checks.
            // Several guns are joined with '&'.
            s.GetData(Key::SavedWeapons)->Write(std::vector<std::string>{"0@1"});
            s.GetData(Key::SavedEquippedWeapons)->Write(std::vector<std::string>{"0@1"});
            // Differs from the 30 second waves launched below, as a record saved in the middle of
            // a wave would.
            s.GetData(Key::SavedRemainTime)->Write(10);
            s.GetData(Key::SavedLevelProgress)->Write(5.0f);
            s.GetData(Key::SavedCurrentCoins)->Write(300);
            s.GetData(Key::SavedHP)->Write(50.0f);
            s.GetData(Key::SavedShield)->Write(3.0f);
            s.GetData(GameData::kLevelNumberKey)->Write(1);
        });
    }
};

TEST_F(SavedRunTest, APauseStoresTheRunAndTheNextStartReplaysItsWave) {
    Launch(kFiveWaves);
    ASSERT_EQ(Stored(Key::SavedGame), "False") << "a fresh level start clears any record";
    // The run as a player might leave it: a second gun bought, a card taken twice.
    run->Coins = GunContent::Shared().FindGun("SMG")->GetGunInitialPrice();
    // The coins just set are exactly the price. The purchase must come before Coins is set to 450,
    // or its cost would alter the amount expected in the record.
    guns->Purchase(GunContent::Shared().FindGun("SMG"));
    Cards().UpgradeCardById(0);
    Cards().UpgradeCardById(0);
    // The values differ from one another and from those of a fresh run, so a field that was
    // swapped or skipped would show.
    run->CurrentWave = 3;
    run->CurrentWaveTimer = 17;
    run->Coins = 450;
    run->LevelProgressInPercent = 62.5f;
    run->HP = 80.0f;
    run->Shield = 12.0f;
    UIManager::Instance()->OnHitPause();

    EXPECT_EQ(Stored(Key::SavedGame), "True");
    EXPECT_EQ(Stored(Key::SavedCurrentWave), "3");
    EXPECT_EQ(Stored(Key::SavedRemainTime), "17");
    EXPECT_EQ(Stored(Key::SavedLevelProgress), "62.5");
    EXPECT_EQ(Stored(Key::SavedCurrentCoins), "450");
    EXPECT_EQ(Stored(Key::SavedHP), "80");
    EXPECT_EQ(Stored(Key::SavedShield), "12");
    // The default gun comes first and the SMG second; that order is what gives the SMG equipped
    // index 1 after the restart.
    EXPECT_EQ(Stored(Key::SavedWeapons), "0@0&2@0");
    EXPECT_EQ(Stored(Key::SavedEquippedWeapons), "0@0&2@0");
    EXPECT_EQ(Stored(GameData::kLevelNumberKey), "1");
    const std::string cards = Stored(Key::SavedUpgrades);
    // Compares the first card's entry alone, up to the first '&'; with no '&', substr takes the
    // whole text. The closing 2 agrees with the card having been taken twice.
    EXPECT_EQ(cards.substr(0, cards.find('&')), "0X1X0X2");
    ASSERT_EQ(Events("run_saved").size(), 1u);

    // A shield above its maximum (stored by another build) comes back clamped.
    PutRaw(Key::SavedShield, "45");
    // Asks the coming start to resume. Without it the start would clear the record, as the first
    // launch did.
    levels.saved = true;
    Launch(kFiveWaves);
    EXPECT_FALSE(levels.saved) << "the resume request is used up by this start";
    EXPECT_EQ(run->CurrentWave, 3);
    EXPECT_EQ(run->CurrentWaveTimer, 40) << "the wave starts again from its full length";
    EXPECT_EQ(run->Coins, 450);
    EXPECT_FLOAT_EQ(run->LevelProgressInPercent, 62.5f);
    EXPECT_FLOAT_EQ(run->HP, 80.0f);
    // The stored 45 is above the maximum, so the run must come back with exactly the maximum.
    EXPECT_FLOAT_EQ(run->Shield, run->MaxShield.finalValue);
    EXPECT_EQ(Cards().GetCardById(0)->CurrentLevel, 2);
    const GunRef smg = GunContent::Shared().FindGun("SMG");
    EXPECT_EQ(guns->GetGunState(smg), GunState::PurchasedAndEquipped);
    EXPECT_EQ(guns->GetEquippedGunIndex(smg), 1);
    EXPECT_EQ(guns->Purchased.size(), 2u) << "the default gun is not added twice";
    ASSERT_EQ(Events("run_resumed").size(), 1u);
    EXPECT_EQ(Events("run_resumed")[0]["wave"], 3);
    EXPECT_EQ(E().time().timeScale, 1.0f);
    EXPECT_TRUE(run->gameIsRunning);
}

TEST_F(SavedRunTest, NothingIsStoredWhileTheGameStandsAndALossClearsTheRecord) {
    // A first wave of one second brings the shop quickly; the later ones are long enough not to
    // end during the checks.
    Launch({{1, 1.0f}, {30, 1.0f}, {60, 1.0f}});
    ToTheShop();
    ASSERT_EQ(Events("run_saved").size(), 1u) << "the wave's end saves before time freezes";
    EXPECT_EQ(Stored(Key::SavedCurrentWave), "0");
    const std::string coins = Stored(Key::SavedCurrentCoins);

    // In the shop the game is not running: the app's pause, focus and quit store nothing new.
    run->Coins = 999;
    E().SendApplicationPause(true);
    E().SendApplicationFocus(false);
    E().SendApplicationPause(false);
    EXPECT_EQ(Stored(Key::SavedCurrentCoins), coins);
    EXPECT_EQ(Events("run_saved").size(), 1u);

    // In play the app's pause saves; a level-up saves before its choice opens.
    Click("NextWaveButton");
    // The same 999 that was not stored in the shop is stored now, so what differs is whether the
    // game is running.
    E().SendApplicationPause(true);
    EXPECT_EQ(Stored(Key::SavedCurrentCoins), "999");
    const size_t saves = Events("run_saved").size();
    // Coins go in one at a time and stop at the first level gained, so exactly one more save is
    // expected. The limit of 50 ends the loop if no level is gained, and the assertion after it
    // then fails.
    for (int i = 0; i < 50 && run->CurrentLevel == 1; ++i) run->GetCoin(1);
    ASSERT_GT(run->CurrentLevel, 1);
    EXPECT_EQ(Events("run_saved").size(), saves + 1);
    // Completes the upgrade choice so that the run goes on before the blow is dealt.
    run->OnPlayerUpgraded();

    // The loss clears the record at once; the revive countdown and a quit leave it cleared.
    run->TakeDamage(1.0e6f);
    ASSERT_EQ(run->reviveState, ReviveState::WaitForUser);
    EXPECT_EQ(Stored(Key::SavedGame), "False");
    // The run now waits for the player's answer about reviving; neither a pause nor a quit may
    // write the lost run back.
    E().SendApplicationPause(true);
    E().Quit();
    EXPECT_EQ(Stored(Key::SavedGame), "False");
}

// One way to damage a good record, with the outcome expected. The reason must equal the event's
// field exactly, while the logged text need only occur in the log.
struct RefusedRecord {
    const char* name;
    std::function<void()> spoil;  // what is wrong with the stored record
    const char* reason;  // "" when the record is taken
    const char* logged;
};

// GoogleTest finds this by argument lookup and prints the case's name in failures, instead of the
// raw bytes of the struct.
void PrintTo(const RefusedRecord& r, std::ostream* os) { *os << r.name; }

class RefusedRecordTest : public SavedRunTest, public testing::WithParamInterface<RefusedRecord> {};

TEST_P(RefusedRecordTest, ALevelStartTakesOnlyARecordOfItsOwnLevelAndTable) {
    const RefusedRecord& c = GetParam();
    // The order matters: the whole record is written first, spoil then overwrites single entries
    // of it, and Launch reads the result.
    StoreRecord();
    c.spoil();
    levels.saved = true;
    Launch({{30, 1.0f}, {30, 1.0f}, {60, 1.0f}});
    // The request is used up whether the record is taken or refused, so a bad record cannot be
    // asked for again by the next start.
    EXPECT_FALSE(levels.saved);
    // The untouched record must be accepted. This shows that StoreRecord writes a good one, so the
    // refusals come from what spoil changed.
    if (std::string(c.reason).empty()) {
        EXPECT_EQ(run->CurrentWave, 1);
        EXPECT_EQ(run->Coins, 300);
        EXPECT_EQ(guns->GetGunLevel(GunContent::Shared().FindGun("Pistol")), 1);
        EXPECT_TRUE(Events("run_resume_refused").empty());
        return;
    }
    EXPECT_EQ(run->CurrentWave, 0) << "the run starts afresh";
    EXPECT_EQ(run->Coins, 0);
    EXPECT_EQ(Stored(Key::SavedGame), "False") << "the refused record is discarded";
    // The coins are back at their default too, so the refusal clears the record's values and not
    // just its flag.
    EXPECT_EQ(Stored(Key::SavedCurrentCoins), "0");
    ASSERT_EQ(Events("run_resume_refused").size(), 1u);
    EXPECT_EQ(Events("run_resume_refused")[0]["reason"], c.reason);
    EXPECT_TRUE(Events("run_resumed").empty());
    EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
}

// Hit points and shield above the run's maxima are cut to them, and said so.
TEST_F(SavedRunTest, VitalsAboveTheMaximaAreCutWithAMessage) {
    StoreRecord();
    // Huge but finite, so it reads as a number and is cut down; the "NaN" text among the refused
    // records does not read at all.
    StorageService::Instance()->GetData(Key::SavedHP)->Write(1e30f);
    StorageService::Instance()->GetData(Key::SavedShield)->Write(500.0f);
    levels.saved = true;
    Launch({{30, 1.0f}, {30, 1.0f}, {60, 1.0f}});
    ASSERT_EQ(Events("run_resumed").size(), 1u);
    // Excess vitals do not count against the record, unlike negative ones, which refuse it as a
    // whole.
    EXPECT_EQ(run->Coins, 300) << "the rest of the record is taken";
    EXPECT_FLOAT_EQ(run->MaxHP.finalValue, 100.0f);
    EXPECT_FLOAT_EQ(run->HP, 100.0f);
    EXPECT_FLOAT_EQ(run->Shield, run->MaxShield.finalValue);
    EXPECT_TRUE(log.Contains("the saved run holds hit points 1e+30, above the hero's maximum 100"));
    EXPECT_TRUE(log.Contains("the saved run holds shield 500, above the hero's maximum"));
}

// The damaged cases write raw text to the preference store, going round the typed Write, which
// takes a number. A stored wave of 3 is the fourth wave, one past a table of indexes 0 to 2. Hit
// points must be above 0, while coins and shield are refused only below 0. 1e38 is a valid float
// and fails on its range alone.
INSTANTIATE_TEST_SUITE_P(
    Records, RefusedRecordTest,
    testing::Values(
        RefusedRecord{"Whole", [] {}, "", ""},
        RefusedRecord{"OfAnotherLevel", [] { StorageService::Instance()->GetData(GameData::kLevelNumberKey)->Write(7); },
                      "other_level", "it was saved in level 7, this is level 1"},
        RefusedRecord{"PastTheWaveTable", [] { StorageService::Instance()->GetData(Key::SavedCurrentWave)->Write(3); },
                      "wave_past_table", "its wave 4 is past the 3 waves of level 1"},
        RefusedRecord{"WithADamagedValue",
                      [] { eng::PreferenceStore::Current().SetString("PS_CC", "lots"); }, "damaged",
                      "the stored 'PS_CC' cannot be read"},
        RefusedRecord{"WithANonNumberForHitPoints",
                      [] { eng::PreferenceStore::Current().SetString("PS_HP", "NaN"); }, "damaged",
                      "the stored 'PS_HP' cannot be read"},
        // Values that read as their kind but that no run holds when it saves.
        RefusedRecord{"WithNegativeHitPoints", [] { StorageService::Instance()->GetData(Key::SavedHP)->Write(-50.0f); },
                      "impossible_value", "the stored 'PS_HP' -50 is not above 0"},
        RefusedRecord{"WithNoHitPoints", [] { StorageService::Instance()->GetData(Key::SavedHP)->Write(0.0f); },
                      "impossible_value", "the stored 'PS_HP' 0 is not above 0"},
        RefusedRecord{"WithADebtOfCoins",
                      [] { StorageService::Instance()->GetData(Key::SavedCurrentCoins)->Write(-1000); },
                      "impossible_value", "the stored 'PS_CC' -1000 is negative"},
        RefusedRecord{"WithEndlessLevelProgress",
                      [] { StorageService::Instance()->GetData(Key::SavedLevelProgress)->Write(1e38f); },
                      "impossible_value", "the stored 'PS_LP' 1E+38 lies outside 0..10000"},
        RefusedRecord{"WithNegativeLevelProgress",
                      [] { StorageService::Instance()->GetData(Key::SavedLevelProgress)->Write(-5.0f); },
                      "impossible_value", "the stored 'PS_LP' -5 lies outside 0..10000"},
        RefusedRecord{"WithANegativeShield", [] { StorageService::Instance()->GetData(Key::SavedShield)->Write(-1.0f); },
                      "impossible_value", "the stored 'PS_SS' -1 is negative"},
        RefusedRecord{"InAnEndlessRun",
                      [] { StorageService::Instance()->GetData(Key::EndlessMode)->Write(true); }, "other_level",
                      "an endless run never takes a saved run"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
