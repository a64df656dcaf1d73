/*
 * Tests which notifications the OSNotification component leaves pending when the game starts on a
 * given date. StartAt fixes the clock and the random seed, works out the hours the component will
 * draw, and then starts it for one frame. The results are read from the desktop notification
 * service, split into the daily July entries and the single repeating one. The three dates used
 * fall before, within and after the run of daily entries.
 */
#include "services/os_notification.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/core/random.h"
#include "platform/core/settings.h"
#include "platform/notifications/notification_service.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace {

using eng::DateTime;

class OSNotificationTest : public testing_support::EngineTest {
protected:
    OSNotificationTest() {
        // Keeps the test run from putting real popups on the desktop. The service also gets a file
        // in a temporary directory, so pending entries are not shared between tests.
        eng::Settings::Global().Set("notifications.desktop_popup", "false");
        service = &E().AddSystem<eng::DesktopNotifications>(dir.path() + "/notifications.json");
    }
    // The settings are global and would otherwise carry the popup flag into tests that run later.
    ~OSNotificationTest() override { eng::Settings::Global().Clear(); }

    // Starts the scheduler at `now` with the random source at `seed`; answers the hours
    // the 14 daily entries draw, in table order.
    std::vector<int> StartAt(DateTime now, uint64_t seed = 99) {
        clock.Set(now);
        // Seeded twice: once to draw the 14 hours here, then again so the component draws the same
        // sequence from its start. This holds as long as the component makes the same Range calls
        // in table order and nothing else draws in between.
        eng::Random::InitState(seed);
        std::vector<int> hours;
        for (int i = 0; i < 14; ++i) hours.push_back(eng::Random::Range(10, 22));
        eng::Random::InitState(seed);
        E().CreateObject("OSNotification").AddComponent<OSNotification>();
        Frame();
        return hours;
    }
    // Daily notifications by July day.
    std::map<int, const eng::ScheduledNotification*> Daily() const {
        // Holds pointers into the service's list, so a new map is needed after each StartAt. Two
        // entries on one day would collapse into one, which the size checks bring to light.
        std::map<int, const eng::ScheduledNotification*> out;
        for (auto& p : service->pending())
            if (!p.notification.repeatSeconds) out[p.notification.fireTime.day] = &p;
        return out;
    }
    // Gives the first repeating entry, or null when there is none, so callers that have not
    // checked for it must do so before using it.
    const eng::ScheduledNotification* Repeating() const {
        for (auto& p : service->pending())
            if (p.notification.repeatSeconds) return &p;
        return nullptr;
    }
    void ExpectRepeatingOnFirstOfAugust(int year) {
        const eng::ScheduledNotification* r = Repeating();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->notification.fireTime, (DateTime{year, 8, 1, 0, 0, 0}));
        // Ten days in seconds, 864000.
        EXPECT_EQ(r->notification.repeatSeconds, 10 * 24 * 3600);
        EXPECT_EQ(r->notification.title, "🌟 Keep the Adventure Going!");
        EXPECT_EQ(r->notification.text, "Pellor’s adventures never end! 🎢");
    }

    testing_support::TempDir dir;
    // Holds a fixed date until StartAt sets the one under test, so no result depends on the real
    // day.
    eng::ScopedClock clock{DateTime{2024, 1, 1}};
    eng::DesktopNotifications* service = nullptr;
};

TEST_F(OSNotificationTest, RegistersTheChannelGroupAndChannel) {
    StartAt({2024, 7, 10, 9});
    ASSERT_EQ(service->groups().size(), 1u);
    EXPECT_EQ(service->groups()[0].id, "tarnwick_main_notification_group");
    EXPECT_EQ(service->groups()[0].name, "Tarnwick Notifications");
    ASSERT_EQ(service->channels().size(), 1u);
    const eng::NotificationChannel& c = service->channels()[0];
    EXPECT_EQ(c.id, "tarnwick_notification_channel");
    EXPECT_EQ(c.name, "Tarnwick Daily Notifications");
    EXPECT_EQ(c.description, "Generic notifications");
    EXPECT_EQ(c.group, "tarnwick_main_notification_group");
    EXPECT_EQ(static_cast<int>(c.importance), 3);
    EXPECT_FALSE(c.canBypassDnd || c.canShowBadge || c.enableLights || c.enableVibration);
    // Covers the daily entries and the repeating one alike; each must use the registered channel
    // and the same two icons.
    for (auto& p : service->pending()) {
        EXPECT_EQ(p.channel, "tarnwick_notification_channel");
        EXPECT_EQ(p.notification.smallIcon, "small_icon");
        EXPECT_EQ(p.notification.largeIcon, "large_icon");
    }
}

TEST_F(OSNotificationTest, StartedOnTenthJulyEverythingIsScheduledAtTheDrawnHours) {
    std::vector<int> hours = StartAt({2024, 7, 10, 9, 0});
    auto daily = Daily();
    ASSERT_EQ(daily.size(), 14u);
    // The 14 daily entries for 18 to 31 July plus the repeating one.
    ASSERT_EQ(service->pending().size(), 15u);
    // Hours are in table order from day 18, so day 18 reads hours[0] and day 31 reads hours[13].
    for (int day = 18; day <= 31; ++day) {
        SCOPED_TRACE(day);
        ASSERT_TRUE(daily.count(day));
        EXPECT_EQ(daily[day]->notification.fireTime, (DateTime{2024, 7, day, hours[day - 18], 0, 0}));
        EXPECT_GE(hours[day - 18], 10);
        // The upper bound of Range is exclusive, so 22 is not drawn and the latest hour is 21.
        EXPECT_LE(hours[day - 18], 21);
    }
    EXPECT_EQ(daily[18]->notification.title, "💥 Daily Boss Alert!");
    EXPECT_EQ(daily[19]->notification.text,
              "It’s a messy battlefield today! Don your Stained Briefs and dive into the fray. 😂💩");
    EXPECT_EQ(daily[29]->notification.text,
              "A dangerous boss  has taken over today’s level. Ready your weapons and save the day! 🐉🔥");
    EXPECT_EQ(daily[31]->notification.title, "🎆 Finale Fireworks!");
    ExpectRepeatingOnFirstOfAugust(2024);
}

TEST_F(OSNotificationTest, StartedOnTwentyFifthJulyAfternoonSkipsThePast) {
    // Two seeds: one where day 25 draws an hour before 16 and one where it draws 16 or later.
    bool sawEarly = false, sawLate = false;
    // Tries seeds until both outcomes have been seen, and the check after the loop fails if 199
    // seeds did not produce them.
    for (uint64_t seed = 1; seed < 200 && !(sawEarly && sawLate); ++seed) {
        SCOPED_TRACE(seed);
        // Adds one more component to the same engine on each round, so it also tests starting over
        // with entries still pending.
        std::vector<int> hours = StartAt({2024, 7, 25, 15, 30}, seed);
        auto daily = Daily();
        for (int day = 18; day <= 24; ++day) EXPECT_FALSE(daily.count(day));
        for (int day = 26; day <= 31; ++day) {
            ASSERT_TRUE(daily.count(day));
            EXPECT_EQ(daily[day]->notification.fireTime.hour, hours[day - 18]);
        }
        // Entries fire on the full hour and the clock stands at 15:30. A drawn 15 means 15:00,
        // already past, so 16 is the first hour that still counts.
        bool late = hours[25 - 18] >= 16;
        EXPECT_EQ(daily.count(25) == 1, late) << "drawn hour " << hours[25 - 18];
        (late ? sawLate : sawEarly) = true;
        ExpectRepeatingOnFirstOfAugust(2024);
        // Days 26 to 31 give six entries and day 25 a seventh if its hour is still to come; the
        // repeating one is added to either.
        EXPECT_EQ(service->pending().size(), (late ? 7u : 6u) + 1u);  // every start cancels what was there
    }
    EXPECT_TRUE(sawEarly && sawLate);
}

TEST_F(OSNotificationTest, StartedOnTwentiethAugustOnlyTheRepeatingOneIsSentAlreadyPast) {
    StartAt({2025, 8, 20, 12});
    EXPECT_TRUE(Daily().empty());
    ASSERT_EQ(service->pending().size(), 1u);
    // The date stays 1 August of the current year although it is 19 days back; it is not moved on
    // to the next year.
    ExpectRepeatingOnFirstOfAugust(2025);
    // Steps of ten days from 1 August give the 11th and then the 21st, the first one after noon on
    // the 20th.
    EXPECT_EQ(Repeating()->nextFireTime, (DateTime{2025, 8, 21}));  // the desktop shows it at the next repeat
}

}  // namespace
