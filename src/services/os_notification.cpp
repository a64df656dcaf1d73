/*
 * Builds a table of dated texts in Awake; Start then registers the channel, clears what is queued
 * and queues the table and the repeating reminder again. Awake must have run before Start, because
 * the scheduling loop reads only that table. Cancelling first makes every start replace the
 * previous schedule instead of adding to it. Both kinds of notification go out through the same
 * service and the same channel id.
 */
#include "services/os_notification.h"

#include "platform/core/date_time.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/notifications/notification_service.h"

namespace {

constexpr const char* kSmallIcon = "small_icon";
constexpr const char* kLargeIcon = "large_icon";
constexpr const char* kRepeatTitle = "🌟 Keep the Adventure Going!";
constexpr const char* kRepeatBody = "Pellor’s adventures never end! 🎢";
// Ten days in seconds: 10 * 24 * 60 * 60 = 864000.
constexpr int64_t kRepeatSeconds = 10 * 24 * 60 * 60;

eng::NotificationService& Service(eng::Engine& e) { return eng::DesktopNotifications::Of(e); }

}  // namespace

void OSNotification::Awake() {
    // Assigning the whole list, not appending, keeps it free of duplicates if this runs again. The
    // number closing each entry is its day of July, which becomes the date of the notification.
    notificationRegisters = {
        {"💥 Daily Boss Alert!",
         "A wild boss has appeared! Can you help Pellor survive this epic showdown? 🎮👾", 18},
        {"🛡️ Armor Up!",
         "It’s a messy battlefield today! Don your Stained Briefs and dive into the fray. 😂💩", 19},
        {"🌟 Unlock Special Skin!",
         "Customize Pellor with an exclusive skin. Stand out and stay cool! 😎👕", 20},
        {"🔥 Hot Streak!",
         "You’re on fire! Keep the streak going and help Pellor through another fiery map. 🌋🔥", 21},
        {"🚀 Blast Off Challenge!",
         "Pellor needs you! Gear up with your Rizz Bow and break some hearts today. 💔🏹 #Tarnwick", 22},
        {"🎯 Accuracy Needed!",
         "Today’s challenge requires precision. Grab the TPBAZOOKA and aim true! 🎯💥", 23},
        {"🥇 Leaderboards Climb!",
         "Are you top of the leaderboards yet? Push harder, shoot faster! 🏆💪", 24},
        {"💪 Power Up with the TP Pistol!",
         "Keep Pellor strong! Use the TP Pistol to shoot toilet paper rolls and unleash the poops tonight. 💩🔫 Dive into action now!", 25},
        {"🍀 Lucky Day!",
         "Feeling lucky? Today’s map is full of treasures chest. Go find them! 🍀🗺️", 26},
        {"🎮 New Day, New Challenge!",
         "Another day, another level! Join Pellor for today's Tarnwick challenge! 🌈🚽", 27},
        {"📅 Ready for action?",
         "Ready for action? Pellor's latest Tarnwick level is up. Play now! 💩🚫", 28},
        {"🐉 Dragon Boss!",
         "A dangerous boss  has taken over today’s level. Ready your weapons and save the day! 🐉🔥", 29},
        {"🧩 Puzzle Master!",
         "Today’s level is a challenge. can you help Pellor stay clean? 🧠🧩", 30},
        {"🎆 Finale Fireworks!",
         "It’s the final challenge! Help Pellor end Tarnwick with a bang. 🎆🎉", 31},
    };
}

void OSNotification::Start() {
    InitializeAndroidNotifications();
    CancelAndScheduleNotifications();
}

void OSNotification::InitializeAndroidNotifications() {
    eng::NotificationService& s = Service(engine());
    // The group is registered before the channel, which refers to it by ChannelGroupId.
    s.RegisterChannelGroup({ChannelGroupId, "Tarnwick Notifications", ""});
    eng::NotificationChannel channel;
    channel.id = ChannelId;
    channel.name = "Tarnwick Daily Notifications";
    channel.description = "Generic notifications";
    channel.group = ChannelGroupId;
    channel.importance = eng::NotificationImportance::Default;
    s.RegisterChannel(channel);
}

void OSNotification::CancelAndScheduleNotifications() {
    // This has to come before both scheduling calls: run after them, it would also drop what they
    // had just queued.
    Service(engine()).CancelAllNotifications();
    ScheduleNotifications();
    ScheduleRepeatingNotificationAfterJuly(kRepeatTitle, kRepeatBody);
}

void OSNotification::ScheduleNotifications() {
    eng::NotificationService& s = Service(engine());
    for (const NotificationRegister& r : notificationRegisters) {
        eng::DateTime now = eng::Clock::LocalNow();
        // The hour is drawn again for each entry on every start, so a restart can move a pending
        // notification to another hour of its day.
        eng::DateTime fire{now.year, 7, r.Date, eng::Random::Range(10, 22), 0, 0};
        // Skips moments already past. At 15:30 on 20 July the entries for 18 and 19 are dropped,
        // and the one for 20 is queued only if its drawn hour is 16 or later.
        if (fire < now) continue;
        // The empty last field means no repeat interval, so each table entry is sent once.
        s.SendNotification({r.title, r.body, kSmallIcon, kLargeIcon, fire, std::nullopt}, ChannelId);
    }
}

void OSNotification::ScheduleRepeatingNotificationAfterJuly(const std::string& title, const std::string& body) {
    eng::DateTime firstOfAugust{eng::Clock::LocalNow().year, 8, 1};
    // With the interval set, the reminder falls due on 1, 11, 21 and 31 August, and so on.
    Service(engine()).SendNotification({title, body, kSmallIcon, kLargeIcon, firstOfAugust, kRepeatSeconds}, ChannelId);
}
