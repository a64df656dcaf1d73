// The gifts between runs: daily gems once per trusted Pacific day, the occasion and
// premium skins, and gems for a watched ad in the get-more-gems dialog.
#include "shop/gifts.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "levels/level_manager.h"
#include "platform/net/http_server.h"
#include "platform/notifications/notification_service.h"
#include "services/time_manager.h"
#include "services/time_service_stand_in.h"
#include "shop/gems_every_day.h"
#include "shop/progress_fixture.h"
#include "shop/purchase_gems.h"
#include "shop/shop_manager.h"
#include "support/net_support.h"
#include "support/temp_dir.h"

namespace {

using eng::DateTime;
using Key = StorageCommonKeyType;
using testing_support::RunUntil;

// A time service on 127.0.0.1 whose Pacific time the test sets (none: it fails).
class GiftsTest : public testing_support::ProgressTest {
protected:
    // The reply is built from `pacific` at the moment of the request, so a test changes the time
    // without restarting the server; the lock covers a handler that runs on another thread. The
    // host setting comes after Start, once the server has its address.
    explicit GiftsTest(bool failingStore = false) : ProgressTest(failingStore) {
        server.Get("/api/Time/current/zone", [this](const eng::HttpServerRequest&) {
            std::lock_guard<std::mutex> lock(m);
            if (!pacific) return eng::HttpServerReply{503, "text/plain", "down"};
            return eng::HttpServerReply{200, "application/json",
                                        TimeServiceStandIn::TimeJson({*pacific, eng::PacificTime::IsDaylightSaving(*pacific)})};
        });
        server.Start();
        eng::Settings::Global().Set("net.time_host", server.baseUrl());
        eng::Settings::Global().Set("net.reachability", "online");
        eng::Settings::Global().Set("net.timeout_seconds", "5");
    }
    ~GiftsTest() override {
        // Ends the engine first, while the server it may still be asking and the members its
        // handler uses exist.
        engine.reset();
    }
    void SetPacific(std::optional<DateTime> t) {
        std::lock_guard<std::mutex> lock(m);
        pacific = t;
    }
    // A scene start holding the daily gems, run until its grant has ended.
    void StartWithDailyGems() {
        // The frame lets the component start before `checking` is watched. The object is destroyed
        // at the end, so that the next call is a new scene start and not a second copy beside the
        // first.
        GemsEveryDay* gems = nullptr;
        E().Build([&] { gems = &E().CreateObject("GemsEveryDay").AddComponent<GemsEveryDay>(); });
        Frame();
        ASSERT_TRUE(RunUntil(E(), [&] { return !gems->checking; }));
        E().Destroy(gems->gameObject());
        Frame();
    }
    // Members are destroyed in reverse order: the server goes first, while the lock and the time
    // its handler uses still exist.
    std::mutex m;
    std::optional<DateTime> pacific;
    eng::HttpServer server;
};

TEST_F(GiftsTest, DailyGemsComeOncePerPacificDayWhateverTheMachineClockSays) {
    // The machine is already on the 6th while it is still the 5th in California.
    eng::ScopedClock machine(DateTime{2024, 7, 6, 7, 30});
    Store(Key::Currency, 100);
    SetPacific(DateTime{2024, 7, 5, 22, 15, 30});
    StartWithDailyGems();
    EXPECT_EQ(StoredInt(Key::Currency), 2100);
    EXPECT_EQ(Stored(Key::IAPDailyRewardTime), "2024-07-05T22:15:30");
    EXPECT_EQ(LastToast(), "Premium Daily Gems Added!");

    SetPacific(DateTime{2024, 7, 5, 23, 59, 59});
    StartWithDailyGems();
    EXPECT_EQ(StoredInt(Key::Currency), 2100) << "the same Pacific day";

    // Two seconds after the previous check, yet a new date: calendar days are compared, not
    // elapsed hours.
    SetPacific(DateTime{2024, 7, 6, 0, 0, 1});
    StartWithDailyGems();
    EXPECT_EQ(StoredInt(Key::Currency), 4100) << "the next Pacific day";
    EXPECT_EQ(Stored(Key::IAPDailyRewardTime), "2024-07-06T00:00:01");
}

TEST_F(GiftsTest, ATimeSetBackGrantsNothingUntilTheStoredDayHasPassed) {
    Store(Key::IAPDailyRewardTime, "2024-07-10T08:00:00");
    // One time before the stored day and one later on that day. Neither may pay or move the date
    // back, since a date set to the 9th would let the 10th pay again.
    for (DateTime day : {DateTime{2024, 7, 9, 23}, DateTime{2024, 7, 10, 23, 59}}) {
        SetPacific(day);
        StartWithDailyGems();
        EXPECT_EQ(StoredInt(Key::Currency), 0) << day.ToString();
        EXPECT_EQ(Stored(Key::IAPDailyRewardTime), "2024-07-10T08:00:00");
    }
    SetPacific(DateTime{2024, 7, 11, 0, 5});
    StartWithDailyGems();
    EXPECT_EQ(StoredInt(Key::Currency), 2000);
}

TEST_F(GiftsTest, WithoutATrustedTimeNothingIsGranted) {
    SetPacific(std::nullopt);
    StartWithDailyGems();
    EXPECT_EQ(StoredInt(Key::Currency), 0);
    // A date written here would mark a day as paid although no gems were given.
    EXPECT_EQ(Stored(Key::IAPDailyRewardTime), "");
    EXPECT_TRUE(log.Contains("Problem in getting time from internet"));
}

// A date that is damaged or gone cannot tell whether today's gems were given: they
// count as given (deleting the date must not pay 2,000 gems again). The date is named
// and set to the checked day, so the next day pays as usual.
TEST_F(GiftsTest, ADamagedOrMissingDateGrantsNothingTodayAndIsMended) {
    const std::string key(StorageCommonKeys::IAPDailyRewardTimeKey);
    const std::vector<std::pair<const char*, std::function<void()>>> damage = {
        {"garbage", [&] { Store(Key::IAPDailyRewardTime, "yesterday-ish"); }},
        {"deleted", [&] { eng::PreferenceStore::Current().DeleteKey(key); }},
        {"other kind", [&] { eng::PreferenceStore::Current().SetInt(key, 20240705); }},
    };
    // Each case takes two days, the damaged one and the next: 1 and 2 August, then 3 and 4, then 5
    // and 6. The second case finds the date stored by the first, so there is something to delete.
    int day = 1;
    for (const auto& [name, apply] : damage) {
        const int before = StoredInt(Key::Currency);
        apply();
        // Cleared after the damage is done, so that the name found below comes from this round's
        // check.
        log.Clear();
        SetPacific(DateTime{2024, 8, day, 12});
        StartWithDailyGems();
        EXPECT_EQ(StoredInt(Key::Currency), before) << name;
        EXPECT_TRUE(log.Contains(key)) << name << ": the damaged entry is named";
        EXPECT_EQ(Stored(Key::IAPDailyRewardTime), (DateTime{2024, 8, day, 12}).ToString()) << name;
        SetPacific(DateTime{2024, 8, day + 1, 12});
        StartWithDailyGems();
        EXPECT_EQ(StoredInt(Key::Currency), before + 2000) << name << ": the next day pays";
        day += 2;
    }
}

class DailyGemsWriteFailureTest : public GiftsTest {
protected:
    DailyGemsWriteFailureTest() : GiftsTest(/*failingStore=*/true) {}
};

// The failure is set for the date's key alone, so the gems must depend on the date having been
// stored, or each start would pay again.
TEST_F(DailyGemsWriteFailureTest, GemsWhoseDateCannotBeStoredAreNotGiven) {
    Store(Key::Currency, 10);
    failing->failKey = std::string(StorageCommonKeys::IAPDailyRewardTimeKey);
    SetPacific(DateTime{2024, 7, 5, 12});
    StartWithDailyGems();
    EXPECT_EQ(StoredInt(Key::Currency), 10);
    EXPECT_TRUE(Toasts().empty());
    // The next start, with the store working again, grants the day once.
    failing->failKey.clear();
    // Two starts on one day: the first makes 10 + 2,000 = 2,010, the second adds nothing.
    StartWithDailyGems();
    StartWithDailyGems();
    EXPECT_EQ(StoredInt(Key::Currency), 2010);
}

// [SECTION] Occasion skins

class OccasionTest : public GiftsTest {
protected:
    // The notification data is kept in a file of the test's own directory, so one test's
    // permission does not reach another.
    OccasionTest() {
        notifications = &E().AddSystem<eng::DesktopNotifications>(dir.path() + "/notifications.json");
        shop = &ShopManager::Create(E(), Catalogue());
    }
    // The menu's gifts with its time manager; runs until the first trusted time came.
    SpacialOccasionGifts& StartGifts() {
        // Both components are made and joined in one Build, so the gifts have their manager, shop
        // and skin ids before the first frame. The return waits for the first trusted time because
        // the two-second delay is counted from there.
        SpacialOccasionGifts* g = nullptr;
        TimeManager* tm = nullptr;
        E().Build([&] {
            tm = &E().CreateObject("TimeManager").AddComponent<TimeManager>();
            g = &E().CreateObject("Gifts").AddComponent<SpacialOccasionGifts>();
            g->shopManager = shop;
            g->timeManager = tm;
            g->firstDayGift = Catalogue().gifts.firstDay;
            g->lastDayGift = Catalogue().gifts.lastDay;
            g->NotificationGiftData = Catalogue().gifts.notification;
        });
        Frame();
        EXPECT_TRUE(RunUntil(E(), [&] { return tm->isUpdatedAtLeastOnce; }));
        return *g;
    }
    bool Owned(int id) { return shop->GetShopItem(id)->IsOwned(); }

    testing_support::TempDir dir;
    eng::DesktopNotifications* notifications = nullptr;
    ShopManager* shop = nullptr;
};

TEST_F(OccasionTest, TheFirstWeekSkinComesUpToTheEighthOfJulyTwoSecondsAfterTheTrustedTime) {
    struct Case {
        DateTime today;
        bool granted;
    };
    // The cases lie on both sides of the limit: the last minute of 8 July pays, a minute past
    // midnight does not, June 2024 pays as well, and July of another year does not.
    for (Case c : {Case{{2024, 7, 8, 23, 59}, true}, Case{{2024, 7, 9, 0, 1}, false}, Case{{2024, 6, 20}, true},
                   Case{{2025, 7, 3}, false}}) {
        SCOPED_TRACE(c.today.ToString());
        // The shop lives through the rounds, so a skin given in one would count as owned in the
        // next.
        shop->GetShopItem(Catalogue().gifts.firstDay)->state = ShopItemState::UnPurchased;
        SetPacific(c.today);
        SpacialOccasionGifts& gifts = StartGifts();
        Seconds(1.9);
        EXPECT_FALSE(Owned(Catalogue().gifts.firstDay)) << "not before two seconds";
        Seconds(0.2);
        EXPECT_EQ(Owned(Catalogue().gifts.firstDay), c.granted);
        // Compares two truths, so a toast without a grant fails as well as a grant without its
        // toast.
        EXPECT_EQ(LastToast() == SpacialOccasionGifts::kFirstDayToast, c.granted);
        if (c.granted) {
            EXPECT_NE(Stored(Key::Shop).find(std::to_string(Catalogue().gifts.firstDay) + "@1"), std::string::npos);
        }
        // Without this the old gifts and manager would run beside the next round's, and the old
        // toast could be taken for the new one.
        E().Destroy(gifts.gameObject());
        E().Destroy(gifts.timeManager->gameObject());
        ui.toasts->toastQueue.clear();
        Frame();
    }
}

TEST_F(OccasionTest, TheLastLevelsSkinIsGivenOnceAfterTheLastDayIsWon) {
    // Builds "1&1&...&1" with 31 entries, matching the 31 completed levels given to the manager
    // below.
    std::string levels;
    for (int i = 0; i < 31; ++i) levels += i ? "&1" : "1";
    Store(Key::Levels, levels);
    LevelManager::Create(E(), std::vector<LevelState>(31, LevelState::UnlockAndCompleted));
    SetPacific(DateTime{2024, 7, 31, 12});
    StartGifts();
    Seconds(2.1);
    EXPECT_TRUE(Owned(Catalogue().gifts.lastDay));
    EXPECT_EQ(LastToast(), SpacialOccasionGifts::kLastDayToast);

    const size_t toasts = Toasts().size();
    SpacialOccasionGifts& again = StartGifts();
    Seconds(2.1);
    EXPECT_EQ(Toasts().size(), toasts) << "granted once";

    // Gifts that start after the scene's time came go on from it.
    shop->GetShopItem(Catalogue().gifts.lastDay)->state = ShopItemState::UnPurchased;
    // This manager has already had its first update, so the gifts cannot wait for one; their delay
    // must run from their own start.
    E().Build([&] {
        auto& late = E().CreateObject("LateGifts").AddComponent<SpacialOccasionGifts>();
        late.shopManager = shop;
        late.timeManager = again.timeManager;
        late.lastDayGift = Catalogue().gifts.lastDay;
    });
    Seconds(2.2);
    EXPECT_TRUE(Owned(Catalogue().gifts.lastDay));
}

TEST_F(OccasionTest, AllowingNotificationsGivesItsSkinAtOnceOrAtTheNextStart) {
    SetPacific(DateTime{2025, 1, 1});
    int asked = 0;
    // The prompt answers within the call, so the skin can be checked right after the request,
    // without a frame.
    notifications->permissionPrompt = [&](std::function<void(eng::NotificationPermission)> answer) {
        ++asked;
        answer(eng::NotificationPermission::Granted);
    };
    SpacialOccasionGifts& gifts = StartGifts();
    EXPECT_FALSE(Owned(Catalogue().gifts.notification)) << "not allowed yet";
    gifts.NotificationRequest();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Owned(Catalogue().gifts.notification));
    EXPECT_EQ(LastToast(), SpacialOccasionGifts::kNotificationToast);

    // Allowed earlier (the answer is remembered): a start without the skin grants it.
    shop->GetShopItem(Catalogue().gifts.notification)->state = ShopItemState::UnPurchased;
    // Saved, so that the stored shop does not still list the skin as owned. The second start must
    // grant it from the remembered answer, without another prompt.
    shop->SaveShopDataToMemory();
    StartGifts();
    EXPECT_TRUE(Owned(Catalogue().gifts.notification));
    EXPECT_EQ(asked, 1);
}

TEST_F(OccasionTest, ThePremiumSkinIsGivenOnce) {
    PremiumSkinGift* premium = nullptr;
    E().Build([&] {
        premium = &E().CreateObject("Premium").AddComponent<PremiumSkinGift>();
        premium->shopManager = shop;
        premium->skinDataObject = Catalogue().gifts.premium;
    });
    Frame();
    EXPECT_TRUE(Owned(Catalogue().gifts.premium));
    EXPECT_EQ(Toasts(), (std::vector<std::string>{PremiumSkinGift::kToast}));
    // A direct second call must notice that the skin is owned: the toast count would otherwise
    // reach 2.
    premium->UnlockGift();
    EXPECT_EQ(Toasts().size(), 1u);
}

// [SECTION] Gems for an ad

class PurchaseGemsTest : public testing_support::ProgressTest {
protected:
    PurchaseGemsTest() {
        EnableAds();
        E().Build([&] { dialog = &PurchaseGems::Build(E(), ui); });
        Frame();
    }
    bool Open() { return E().Find("BuyGemsScreen") != nullptr; }
    PurchaseGems* dialog = nullptr;
};

TEST_F(PurchaseGemsTest, AnAdWatchedToTheEndAddsThreeHundredGemsAndClosesTheDialog) {
    Store(Key::Currency, 50);
    dialog->Display();
    ASSERT_TRUE(Open());
    Click("WatchAdForGemsButton");
    FinishAd();
    EXPECT_EQ(StoredInt(Key::Currency), 350);
    EXPECT_EQ(LastToast(), "Thanks for Watching Ad. 300  Gems Added");
    EXPECT_FALSE(Open());

    // Another purpose's ad (a wheel spin) changes nothing here.
    dialog->Display();
    // Uses the reward ad entry while the dialog is open, so the ad's purpose has to keep it from
    // paying: 350 stays 350 and the screen stays.
    RewardAdSubscription::RewardedEntry()->ShowRewardAd(RewardAdType::PurchaseSpins);
    FinishAd();
    EXPECT_EQ(StoredInt(Key::Currency), 350);
    EXPECT_TRUE(Open());

    // Has to be set before the click that starts the ad. An ad closed early pays nothing, yet the
    // dialog closes as after a paid one.
    NextAd(eng::AdShowStep::CloseEarly());
    Click("WatchAdForGemsButton");
    FinishAd();
    EXPECT_EQ(StoredInt(Key::Currency), 350);
    EXPECT_EQ(LastToast(), PurchaseGems::kClosedEarly);
    EXPECT_FALSE(Open());
}

}  // namespace
