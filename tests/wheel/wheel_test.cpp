// The reward wheel: which segment the angle selects, a whole spin over the real
// screen and storage, the spin counter by the trusted Pacific day, ad spins, and
// the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "persistence/storage_common_keys.h"
#include "platform/core/design_data.h"
#include "platform/core/random.h"
#include "platform/storage/preference_store.h"
#include "ui/ui_service.h"
#include "wheel/purchase_spin.h"
#include "wheel/reward_fixture.h"
#include "wheel/wheel_of_fortune.h"
#include "wheel/wheel_of_fortune_manager.h"
#include "wheel/wheel_screen.h"

namespace {

using State = WheelOfFortune::SpinState;
using K = StorageCommonKeyType;

// [SECTION] Geometry

TEST(WheelGeometry, TheAngleSelectsTheSegmentWhoseRangeHoldsIt) {
    struct Case {
        float angle;
        int segment;
    };
    // A boundary angle belongs to the segment it opens: 44.9 is still segment 0, 45.0 is already
    // segment 1. Angles outside the circle are held at the nearest end and not wrapped, so 360
    // gives the last segment, 7, and -0.5 gives the first, 0.
    for (Case c : {Case{0.0f, 0}, Case{44.9f, 0}, Case{45.0f, 1}, Case{89.99f, 1}, Case{180.0f, 4}, Case{359.9f, 7},
                   Case{360.0f, 7}, Case{-0.5f, 0}})
        EXPECT_EQ(WheelOfFortune::SegmentAt(c.angle, 45.0f, 8), c.segment) << "angle " << c.angle;
}

TEST(WheelGeometry, TheStopAimsAtTheMiddleAheadOrTheNextOne) {
    // 100 degrees lies in segment 2, which spans 90 to 135 and has its middle at 112.5. Passing
    // true aims one segment further on, at 157.5.
    EXPECT_FLOAT_EQ(WheelOfFortune::StoppingTarget(100.0f, 45.0f, false), 112.5f);
    EXPECT_FLOAT_EQ(WheelOfFortune::StoppingTarget(100.0f, 45.0f, true), 157.5f);
    // Past the middle of segment 2: the middle of segment 3 is the one ahead.
    EXPECT_FLOAT_EQ(WheelOfFortune::StoppingTarget(120.0f, 45.0f, false), 157.5f);
    // Near the top the target lies past 360; the shortest way there is still forwards.
    EXPECT_FLOAT_EQ(WheelOfFortune::StoppingTarget(350.0f, 45.0f, false), 382.5f);
    // The result is the signed shortest turn from the first angle to the second, positive
    // forwards. A target past 360 therefore needs no wrapping first.
    EXPECT_FLOAT_EQ(WheelOfFortune::SignedDifference(350.0f, 382.5f), 32.5f);
    // Going from 10 to 350 is 20 degrees backwards, not 340 forwards.
    EXPECT_FLOAT_EQ(WheelOfFortune::SignedDifference(10.0f, 350.0f), -20.0f);
}

TEST(WheelData, TheGameWheelAndItsRefusals) {
    const WheelData game = WheelData::Load();
    // The whole-spin test below works out segments with 45 degrees and a count of 8, so a change
    // to the number of segments in the game's data means changing those numbers too.
    EXPECT_GE(game.segments.size(), 8u);
    bool gems = false, revive = false, none = false;
    for (const auto& s : game.segments) {
        gems |= s.priseType == PriseType::Gems;
        revive |= s.priseType == PriseType::FreeRevive;
        none |= s.priseType == PriseType::Null;
    }
    EXPECT_TRUE(gems && revive && none);

    struct Bad {
        const char* json;
        const char* inMessage;
    };
    // Four segments are the fewest that Parse takes. With them the count check passes, so the
    // refusals further down come from the one value each adds.
    const std::string four = R"([{"priseType":"Gems"},{"priseType":"Null"},{"priseType":"Null"},{"priseType":"Null"}])";
    for (const Bad& b : {
             Bad{R"({"segments": []})", "segments: a wheel needs at least 4 segments, got 0"},
             Bad{R"({"segments": [{"priseType": "Gold"}]})", "segments"},
         }) {
        // Caught by hand because the message matters as well as the type: it has to contain the
        // given fragment, so that whoever edits the data learns which field is wrong.
        try {
            WheelData::Parse(b.json, "wheel.json");
            ADD_FAILURE() << b.json << " was accepted";
        } catch (const eng::DesignDataError& e) {
            EXPECT_NE(std::string(e.what()).find(b.inMessage), std::string::npos) << e.what();
        }
    }
    // A stopping limit at the top speed would never let the wheel stop.
    EXPECT_THROW(WheelData::Parse(R"({"segments": )" + four + R"(, "stoppingSpeedLimit": 5000})", "wheel.json"),
                 eng::DesignDataError);
    EXPECT_THROW(WheelData::Parse(R"({"segments": )" + four + R"(, "fullStopSpeedLimit": 300})", "wheel.json"),
                 eng::DesignDataError);
    EXPECT_THROW(WheelData::Parse(R"({"segments": )" + four + R"(, "stopAtNxtChance": 3})", "wheel.json"),
                 eng::DesignDataError);
}

// [SECTION] The wheel screen

class WheelTest : public testing_support::RewardScreensTest {
protected:
    // Most tests set the trusted time and the stored values before calling this, so that the
    // screen opens with them. A test that changes them afterwards has to call UpdateData on the
    // counter itself.
    void Open() {
        E().Build([&] { wheel = &BuildWheelScreen(E(), ui, WheelData::Load()); });
        ui.uiService->LoadUIByType(UIType::WheelOfFortuneSpin);
        Frame();
        counter = wheel->spinManager.get();
    }
    // Runs until the wheel rests again (at most 60 s).
    void SpinToRest() {
        // The frame limit keeps a wheel that never stops from hanging the run. Reaching it is not
        // reported here, so callers check the outcome. They all start with a single spin, after
        // which the wheel rests in notAvailable.
        for (int i = 0; i < 3600 && wheel->spinState != State::notAvailable; ++i) Frame();
    }
    // Earned spins are a stored number, kept apart from the free daily spin, which is tracked only
    // by the date it was last taken.
    int Earned() { return StoredInt(K::WheelOfFortunePurchased); }

    // Both pointers stay null until Open has run.
    WheelOfFortune* wheel = nullptr;
    WheelOfFortuneManager* counter = nullptr;
};

TEST_F(WheelTest, ASpinSettlesAtASegmentsMiddleAndPaysThatSegment) {
    eng::Random::InitState(7);
    SetTime("2024-07-03T10:00:00");
    Put(K::Currency, 100);
    Open();
    EXPECT_EQ(TextOf("SpinsAvailableText"), "1 SPIN AVAILABLE");
    EXPECT_EQ(wheel->spinState, State::notStarted);

    Click("SpinButton");
    ASSERT_EQ(wheel->spinState, State::initialAcceleration);
    // Used up, and stored, as it starts: the last-spin toast and the label come now.
    EXPECT_EQ(Stored(K::WheelOfFortuneDailyLastRewardDate).substr(0, 10), "2024-07-03");
    EXPECT_EQ(LastToast(), WheelOfFortuneManager::kLastSpinToast);
    EXPECT_EQ(TextOf("SpinsAvailableText"), "NO SPIN AVAILABLE!");
    EXPECT_EQ(StoredInt(K::Currency), 100) << "the prize waits for the landing";
    Seconds(0.5);
    EXPECT_GT(wheel->CurrentSpeed, 1000.0f) << "speeding up";
    // A press while it turns changes nothing but says so.
    Click("SpinButton");
    EXPECT_EQ(LastToast(), WheelOfFortune::kAlreadySpinningToast);

    SpinToRest();
    ASSERT_EQ(wheel->spinState, State::notAvailable);
    // The prize is the segment under the pointer, near its middle: eight segments of
    // 45 degrees, segment i over [45 i, 45 (i + 1)).
    const float angle = std::fmod(std::fmod(wheel->CurrentRotation, 360.0f) + 360.0f, 360.0f);
    const int segment = static_cast<int>(angle / 45.0f);
    ASSERT_GE(segment, 0);
    ASSERT_LT(segment, 8);
    EXPECT_EQ(wheel->CurrentIndex, segment) << "angle " << angle;
    EXPECT_LT(std::fabs(angle - (45.0f * static_cast<float>(segment) + 22.5f)), 4.0f) << "angle " << angle;

    // data/wheel.json's segments in order, with what each pays and says.
    struct Prize {
        int gems;
        int revives;
        std::string toast;
    };
    const std::string gems = "\U0001F389Jackpot! You've won ";
    const std::string gemsEnd = " Gems! \U0001F48E\u2728";
    const std::string revive = "\U0001F31FLucky Spin! You've earned a free revive! Rise and shine! \u2694\uFE0F";
    const std::string none =
        "\U0001F4AB Not your lucky spin this time, but keep trying! Fortune favors the bold! \U0001F340\u2728";
    const Prize prizes[8] = {{50, 0, gems + "50" + gemsEnd}, {0, 0, none},  {100, 0, gems + "100" + gemsEnd},
                             {0, 1, revive},                 {25, 0, gems + "25" + gemsEnd}, {0, 0, none},
                             {250, 0, gems + "250" + gemsEnd}, {0, 1, revive}};
    const Prize& won = prizes[segment];
    EXPECT_EQ(LastToast(), won.toast);
    EXPECT_EQ(StoredInt(K::Currency), 100 + won.gems);
    EXPECT_EQ(StoredInt(K::FreeRevive), won.revives);
    EXPECT_EQ(TextOf("SpinsAvailableText"), "NO SPIN AVAILABLE!");
    auto* highlight =
        wheel->items[static_cast<size_t>(segment)].rectTransform->gameObject().GetComponent<SegmentHighlight>();
    ASSERT_NE(highlight, nullptr);
    EXPECT_TRUE(highlight->playing());

    // No spin left: refused, the wheel stays still, and the highlight stays up.
    const float rest = wheel->CurrentRotation;
    Click("SpinButton");
    EXPECT_EQ(LastToast(), WheelOfFortune::kNoSpinToast);
    Seconds(1.0);
    EXPECT_EQ(wheel->spinState, State::notAvailable);
    EXPECT_FLOAT_EQ(wheel->CurrentRotation, rest);
}

TEST_F(WheelTest, TheGemsPrizeAddsItsAmountWithTheJackpotToast) {
    WheelOfFortuneItem item;
    item.priseType = PriseType::Gems;
    Put(K::Currency, 7);
    item.CollectPrise(ui.toasts);
    // The item keeps its default amount of 50, so 7 becomes 57.
    EXPECT_EQ(StoredInt(K::Currency), 57);
    EXPECT_EQ(LastToast(), "\U0001F389Jackpot! You've won 50 Gems! \U0001F48E\u2728");
    // A balance at the 32-bit limit stays there.
    Put(K::Currency, 2147483600);
    // GrantPrise pays without going through the toasts. 2147483600 + 50 would be 3 above the
    // largest 32-bit integer, so the balance is capped instead of wrapping to a negative one.
    item.GrantPrise();
    EXPECT_EQ(StoredInt(K::Currency), 2147483647);
}

// The counter by the trusted Pacific day, with earned spins.
TEST_F(WheelTest, TheFreeSpinComesFirstAndReturnsWithThePacificDay) {
    struct Case {
        const char* name;
        std::optional<std::string> now;
        const char* lastFree;
        int earned;
        int count;            // before the spin
        int earnedAfter;      // after one spin
        bool freeUsed;
    };
    const Case cases[] = {
        {"first run", "2024-07-03T10:00:00", "", 0, 1, 0, true},
        {"same day, two earned", "2024-07-03T23:59:00", "2024-07-03T00:01:00", 2, 2, 1, false},
        {"next day, two earned", "2024-07-04T00:00:30", "2024-07-03T23:59:00", 2, 3, 2, true},
        {"offline, one earned", std::nullopt, "", 1, 1, 0, false},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTime(c.now);
        Put(K::WheelOfFortuneDailyLastRewardDate, c.lastFree);
        Put(K::WheelOfFortunePurchased, c.earned);
        counter->UpdateData();
        EXPECT_EQ(counter->totalSpinAvailable, c.count);
        EXPECT_TRUE(counter->OnUsedSpin());
        EXPECT_EQ(Earned(), c.earnedAfter);
        EXPECT_EQ(Stored(K::WheelOfFortuneDailyLastRewardDate) != c.lastFree, c.freeUsed);
        EXPECT_EQ(counter->totalSpinAvailable, c.count - 1);
    }
}

// A date that is damaged or gone cannot show that today's free spin is open: damaging
// it must not give the spin again. It is named, counts as used today, and the spin
// comes back with the next Pacific day.
TEST_F(WheelTest, ADamagedOrMissingFreeSpinDateGivesNoSpinTodayAndIsMended) {
    const std::string key(StorageCommonKeys::WheelOfFortuneDailyLastRewardDateKey);
    const std::vector<std::pair<const char*, std::function<void()>>> damage = {
        {"garbage", [&] { Put(K::WheelOfFortuneDailyLastRewardDate, "yesterday"); }},
        {"deleted", [&] { eng::PreferenceStore::Current().DeleteKey(key); }},
        {"other kind", [&] { eng::PreferenceStore::Current().SetInt(key, 20240703); }},
    };
    Open();
    int day = 3;
    for (const auto& [name, apply] : damage) {
        SCOPED_TRACE(name);
        Put(K::WheelOfFortunePurchased, 0);
        apply();
        log.Clear();
        const std::string today = "2024-07-0" + std::to_string(day) + "T10:00:00";
        SetTime(today);
        counter->UpdateData();
        EXPECT_EQ(counter->totalSpinAvailable, 0);
        EXPECT_TRUE(log.Contains(key)) << "the damaged entry is named";
        EXPECT_EQ(Stored(K::WheelOfFortuneDailyLastRewardDate), today);
        SetTime("2024-07-0" + std::to_string(day + 1) + "T10:00:00");
        counter->UpdateData();
        EXPECT_EQ(counter->totalSpinAvailable, 1) << "the next day's free spin";
        day += 2;
    }
}

TEST_F(WheelTest, ASpinUsedWithNoneLeftChangesNothingStored) {
    SetTime(std::nullopt);
    Open();
    EXPECT_FALSE(counter->OnUsedSpin());
    // The count in memory still drops below zero, but the stored number stays at 0 and the label
    // reads as it does for none.
    EXPECT_EQ(counter->totalSpinAvailable, -1);
    EXPECT_EQ(Earned(), 0);
    EXPECT_EQ(TextOf("SpinsAvailableText"), "NO SPIN AVAILABLE!");
}

TEST_F(WheelTest, AnAdSpinIsStoredAtOnceAndOnlyForItsOwnPurpose) {
    SetTime(std::nullopt);
    Open();
    auto* purchase = E().Find("PurchaseSpinButton")->GetComponent<PurchaseSpin>();
    // The ad callbacks are called directly, since no ad is shown here. The reward type decides
    // whether this button reacts.
    purchase->OnGetReward(RewardAdType::Regular);
    EXPECT_EQ(Earned(), 0) << "another feature's reward";
    purchase->OnGetReward(RewardAdType::PurchaseSpins);
    EXPECT_EQ(Earned(), 1);
    EXPECT_EQ(LastToast(), PurchaseSpin::kSpinAddedToast);
    EXPECT_EQ(TextOf("SpinsAvailableText"), "1 SPIN AVAILABLE");
    // A dismissal only informs the player: the spin already stored is neither taken back nor
    // doubled.
    purchase->OnRewardDismissed(RewardAdType::PurchaseSpins);
    EXPECT_EQ(LastToast(), PurchaseSpin::kClosedEarlyToast);
    EXPECT_EQ(Earned(), 1);
    // Without an ad manager there is no ad to show: told, nothing earned.
    Click("PurchaseSpinButton");
    EXPECT_EQ(LastToast(), PurchaseSpin::kNoAdToast);
    EXPECT_EQ(Earned(), 1);
}

TEST_F(WheelTest, ASpinLeftHalfWayStaysSpentAndPaysWhenReopened) {
    SetTime(std::nullopt);
    Put(K::WheelOfFortunePurchased, 1);
    Put(K::Currency, 10);
    Open();
    Click("SpinButton");
    EXPECT_EQ(Earned(), 0) << "spent as it starts";
    EXPECT_EQ(LastToast(), WheelOfFortuneManager::kLastSpinToast);
    Seconds(1.0);
    // As the close button does (the fixture's toasts never fade, and this one lies over it).
    ui.uiService->UnLoadUIByType(UIType::WheelOfFortuneSpin);
    EXPECT_FALSE(Shown("WheelScreen"));
    Seconds(30.0);
    EXPECT_NE(wheel->spinState, State::notAvailable) << "the closed screen's wheel waits";
    ui.uiService->LoadUIByType(UIType::WheelOfFortuneSpin);
    SpinToRest();
    EXPECT_EQ(Earned(), 0);
    const WheelOfFortuneItem& won = wheel->items[static_cast<size_t>(wheel->CurrentIndex)];
    EXPECT_EQ(StoredInt(K::Currency), 10 + (won.priseType == PriseType::Gems ? won.gemsAmount : 0));
}

// A quit while the wheel turns: the next launch's wheel finds the spin used, so a
// poor landing cannot be abandoned and spun again.
TEST_F(WheelTest, AQuitWhileTheWheelTurnsKeepsTheSpinUsed) {
    SetTime("2024-07-03T10:00:00");
    Put(K::WheelOfFortunePurchased, 1);
    Open();
    Click("SpinButton");
    Seconds(0.5);
    ASSERT_NE(wheel->spinState, State::notAvailable);
    // What a relaunch reads now is the store: the count from it.
    counter->UpdateData();
    EXPECT_EQ(counter->totalSpinAvailable, 1) << "the free spin went first; one earned spin is left";
    EXPECT_EQ(Earned(), 1);
    EXPECT_EQ(Stored(K::WheelOfFortuneDailyLastRewardDate).substr(0, 10), "2024-07-03");
}

// The count ran out after the wheel became ready (the trusted day was lost): the
// press changes nothing stored, the wheel stays still and says why.
TEST_F(WheelTest, APressWhoseRecountFindsNoSpinDoesNotTurnTheWheel) {
    SetTime("2024-07-03T10:00:00");
    Put(K::Currency, 10);
    Open();
    ASSERT_EQ(wheel->spinState, State::notStarted);
    SetTime(std::nullopt);
    Click("SpinButton");
    EXPECT_EQ(wheel->spinState, State::notAvailable);
    EXPECT_EQ(LastToast(), WheelOfFortune::kNoSpinToast);
    EXPECT_EQ(TextOf("SpinsAvailableText"), "NO SPIN AVAILABLE!");
    const float still = wheel->CurrentRotation;
    Seconds(1.0);
    EXPECT_FLOAT_EQ(wheel->CurrentRotation, still);
    EXPECT_EQ(StoredInt(K::Currency), 10);
    EXPECT_EQ(Stored(K::WheelOfFortuneDailyLastRewardDate), "");
}

}  // namespace

// The landing is announced by a banner naming what was stored, until the next spin.
TEST_F(WheelTest, TheResultBannerNamesThePrizeUntilTheNextSpin) {
    SetTime("2024-07-03T10:00:00");
    Put(K::Currency, 100);
    Put(K::WheelOfFortunePurchased, 1);
    Open();
    EXPECT_FALSE(Shown("WheelResultBanner"));
    for (uint32_t seed : {3u, 11u}) {
        eng::Random::InitState(seed);
        const int gems = StoredInt(K::Currency), revives = StoredInt(K::FreeRevive);
        Click("SpinButton");
        ASSERT_NE(wheel->spinState, State::notAvailable);
        EXPECT_FALSE(Shown("WheelResultBanner")) << "hidden while the wheel turns";
        SpinToRest();
        ASSERT_TRUE(Shown("WheelResultBanner"));
        const int gained = StoredInt(K::Currency) - gems;
        const std::string expected = gained > 0                                ? "+" + std::to_string(gained) + " GEMS"
                                     : StoredInt(K::FreeRevive) > revives ? "FREE REVIVE!"
                                                                          : "NO LUCK THIS TIME";
        EXPECT_EQ(TextOf("WheelResultText"), expected) << "seed " << seed;
    }
}
