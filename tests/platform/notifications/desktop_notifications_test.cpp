/*
 * Runs the desktop notification service against a clock the tests move by hand and a schedule file
 * in a temporary directory. The fixture registers a channel and records the titles reported by the
 * shown listener; a test then sends notifications, advances the clock and runs frames, which is
 * when due ones are shown. A second service opened on the same file plays the part of a restarted
 * game. The pop-up tests build on the same fixture but start a real child process, so they have to
 * wait for its output and for its exit to be noticed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/settings.h"
#include "platform/notifications/notification_service.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace {

using eng::DateTime;

class DesktopNotificationsTest : public testing_support::EngineTest {
protected:
    DesktopNotificationsTest() {
        eng::Settings::Global().Set("notifications.desktop_popup", "false");
        service = &E().AddSystem<eng::DesktopNotifications>((dir.path() + "/notifications.json"));
        // The group has to come first, since RegisterChannel throws for a channel that names an
        // unknown group.
        service->RegisterChannelGroup({"group", "Group", ""});
        eng::NotificationChannel c;
        c.id = "channel";
        c.name = "Channel";
        c.group = "group";
        service->RegisterChannel(c);
        service->onNotificationShown.AddListener(this, [this](const eng::ScheduledNotification& s) {
            shownTitles.push_back(s.notification.title);
        });
    }
    // The settings are global to the process, so without this the values set here would leak into
    // later tests.
    ~DesktopNotificationsTest() override { eng::Settings::Global().Clear(); }

    // Members are initialised before the constructor body runs, so the directory exists and the
    // clock is already fixed when the service is created from them.
    testing_support::TempDir dir;
    // One second before 11:00:00, the fire time used by many tests, so Advance(1) makes those
    // notifications due exactly on time.
    eng::ScopedClock clock{DateTime{2024, 7, 18, 10, 59, 59}};
    eng::DesktopNotifications* service = nullptr;
    std::vector<std::string> shownTitles;
};

TEST_F(DesktopNotificationsTest, DueNotificationsAreShownOnceWhileTheGameRuns) {
    // The last value is the repeat interval in seconds: nullopt shows the notification a single
    // time, 86400 repeats it daily.
    service->SendNotification({"Once", "text", "s", "l", {2024, 7, 18, 11}, std::nullopt}, "channel");
    service->SendNotification({"Daily", "text", "s", "l", {2024, 7, 18, 11}, 86400}, "channel");
    Frames(3);
    EXPECT_TRUE(shownTitles.empty());

    clock.Advance(1);
    Frames(3);
    // Two notifications due at the same moment are shown in the order they were sent.
    EXPECT_EQ(shownTitles, (std::vector<std::string>{"Once", "Daily"}));
    EXPECT_TRUE(log.Contains("Once — text"));
    ASSERT_EQ(service->pending().size(), 1u);
    EXPECT_EQ(service->pending()[0].nextFireTime, (DateTime{2024, 7, 19, 11}));
    // Two showings leave one entry here, while the repeating notification stays in pending() with
    // a later time.
    EXPECT_EQ(service->shown().size(), 1u);

    // The clock goes from 11:00 on the 18th to 11:00 on the 23rd, so the showings of the 19th to
    // the 23rd are all due. They collapse into one, and the next time must lie after now, which
    // gives the 24th.
    clock.Advance(5 * 86400.0);  // five missed days show once, then the next repeat waits
    Frames(2);
    EXPECT_EQ(shownTitles.size(), 3u);
    EXPECT_EQ(service->pending()[0].nextFireTime, (DateTime{2024, 7, 24, 11}));
}

TEST_F(DesktopNotificationsTest, ARepeatingNotificationSentLateFirstShowsAtItsNextRepeat) {
    // The first fire time is 17 days past. Stepping by ten days from 1 July gives the 11th, also
    // past, and then the 21st, the first one after the clock's 18 July. The original fireTime is
    // kept beside the computed nextFireTime.
    service->SendNotification({"Late", "t", "s", "l", {2024, 7, 1}, 10 * 86400}, "channel");
    service->SendNotification({"Late once", "t", "s", "l", {2024, 7, 1}, std::nullopt}, "channel");
    ASSERT_EQ(service->pending().size(), 2u);
    EXPECT_EQ(service->pending()[0].notification.fireTime, (DateTime{2024, 7, 1}));
    EXPECT_EQ(service->pending()[0].nextFireTime, (DateTime{2024, 7, 21}));
    Frame();
    EXPECT_EQ(shownTitles, (std::vector<std::string>{"Late once"}));  // a single showing comes at once
}

TEST_F(DesktopNotificationsTest, ScheduleAndPermissionSurviveARestartAndCancelAllClearsBoth) {
    service->SendNotification({"A", "a", "s", "l", {2024, 8, 1}, 864000}, "channel");
    int prompts = 0;
    // Answers within the call, so the result is known as soon as RequestPermission returns.
    service->permissionPrompt = [&](std::function<void(eng::NotificationPermission)> answer) {
        ++prompts;
        answer(eng::NotificationPermission::Granted);
    };
    bool granted = false;
    service->RequestPermission([&](bool g) { granted = g; });
    EXPECT_TRUE(granted);

    // The first service is still alive here, so its changes must already have reached the file
    // without waiting for a shutdown.
    eng::DesktopNotifications reopened((dir.path() + "/notifications.json"));
    EXPECT_EQ(reopened.permission(), eng::NotificationPermission::Granted);
    ASSERT_EQ(reopened.pending().size(), 1u);
    EXPECT_EQ(reopened.pending()[0].notification.title, "A");
    EXPECT_EQ(reopened.pending()[0].notification.repeatSeconds, 864000);
    ASSERT_EQ(reopened.channels().size(), 1u);
    EXPECT_EQ(reopened.channels()[0].group, "group");
    // Reset so that the true checked below can come only from the reopened service, which has no
    // prompt of its own to ask.
    granted = false;
    reopened.RequestPermission([&](bool g) { granted = g; });  // remembered: no dialog
    EXPECT_TRUE(granted);
    EXPECT_EQ(prompts, 1);

    reopened.CancelAllNotifications();
    // Reading through yet another instance shows that the cancellation was written to the file and
    // not just applied in memory.
    EXPECT_TRUE(eng::DesktopNotifications((dir.path() + "/notifications.json")).pending().empty());
    std::string listing = eng::DesktopNotifications::DescribeFile((dir.path() + "/notifications.json"));
    EXPECT_NE(listing.find("0 pending"), std::string::npos) << listing;
}

// A player who said no sees nothing, also after a restart: no toast, no log line of a
// showing and, since that goes with them, no desktop notification. The schedule
// still moves on.
TEST_F(DesktopNotificationsTest, DeniedPermissionShowsNothing) {
    service->permissionPrompt = [](std::function<void(eng::NotificationPermission)> answer) {
        answer(eng::NotificationPermission::Denied);
    };
    // A null callback is allowed: the answer is still remembered.
    service->RequestPermission(nullptr);
    service->SendNotification({"Once", "text", "s", "l", {2024, 7, 18, 11}, std::nullopt}, "channel");
    service->SendNotification({"Daily", "text", "s", "l", {2024, 7, 18, 11}, 86400}, "channel");
    clock.Advance(1);
    Frames(3);

    // From here no more frames run, so the fixture's own service stays idle and only the restarted
    // one, updated by hand, handles the second day.
    eng::DesktopNotifications restarted(dir.path() + "/notifications.json");
    ASSERT_EQ(restarted.permission(), eng::NotificationPermission::Denied);
    int heard = 0;
    restarted.onNotificationShown.AddListener(this, [&](const eng::ScheduledNotification&) { ++heard; });
    clock.Advance(86400);
    restarted.PreUpdate();

    EXPECT_TRUE(shownTitles.empty());
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(log.Contains("Once — text"));
    // One line comes from each service: the first on the 18th at 11:00, the second on the 19th at
    // 11:00 after the restart.
    EXPECT_EQ(log.Count("'Daily' is not shown: notifications are denied"), 2);
    EXPECT_TRUE(restarted.shown().empty());
    ASSERT_EQ(restarted.pending().size(), 1u);
    // A denied showing still uses up its turn: 18 July moves to the 19th, and the 19th to the
    // 20th. The single notification is dropped from pending as well.
    EXPECT_EQ(restarted.pending()[0].nextFireTime, (DateTime{2024, 7, 20, 11}));
}

TEST_F(DesktopNotificationsTest, PermissionWithoutADialogIsNotGrantedAndAskedAgainLater) {
    // Starts as true so that the check proves the callback ran and passed false.
    bool granted = true;
    service->RequestPermission([&](bool g) { granted = g; });
    EXPECT_FALSE(granted);
    EXPECT_EQ(service->permission(), eng::NotificationPermission::NotDetermined);

    // Keeps the answer function after the prompt has returned, as a dialog that stays open would,
    // so the test can answer later or twice.
    std::function<void(eng::NotificationPermission)> pendingAnswer;
    service->permissionPrompt = [&](std::function<void(eng::NotificationPermission)> answer) {
        pendingAnswer = std::move(answer);
    };
    int answers = 0;
    service->RequestPermission([&](bool g) { ++answers, granted = g; });
    ASSERT_TRUE(pendingAnswer);
    EXPECT_EQ(answers, 0);  // the player has not answered yet
    pendingAnswer(eng::NotificationPermission::NotDetermined);  // closed unanswered: not remembered
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(granted);
    EXPECT_EQ(service->permission(), eng::NotificationPermission::NotDetermined);

    // The unanswered request left the state undetermined, so this one prompts again and replaces
    // pendingAnswer with a new function.
    service->RequestPermission([&](bool g) { ++answers, granted = g; });
    pendingAnswer(eng::NotificationPermission::Denied);
    pendingAnswer(eng::NotificationPermission::Granted);  // a second answer to the same question is ignored
    EXPECT_EQ(answers, 2);
    EXPECT_FALSE(granted);
    EXPECT_EQ(service->permission(), eng::NotificationPermission::Denied);
}

TEST_F(DesktopNotificationsTest, MisuseIsReportedAndAnUnreadableFileIsSetAside) {
    eng::NotificationChannel orphan;
    orphan.id = "orphan";
    orphan.group = "no such group";
    EXPECT_THROW(service->RegisterChannel(orphan), std::runtime_error);
    EXPECT_THROW(service->SendNotification({"x", "y", "s", "l", {2024, 8, 1}, std::nullopt}, "nope"), std::runtime_error);
    EXPECT_THROW(service->SendNotification({"x", "y", "s", "l", {2024, 8, 1}, 0}, "channel"), std::runtime_error);

    std::string broken = (dir.path() + "/broken.json");
    // The text stops in the middle of an object, like a file whose writing was cut short. The
    // service must start with an empty schedule instead of throwing, and keep the bad file under
    // another name.
    std::ofstream(broken) << "{\"pending\": [{\"id\": 1";
    eng::DesktopNotifications d(broken);
    EXPECT_TRUE(d.pending().empty());
    EXPECT_TRUE(std::filesystem::exists(broken + ".unreadable"));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "unreadable"));
}

TEST_F(DesktopNotificationsTest, AScheduleFileWithAnImpossibleRepeatIsSetAsideNotShown) {
    // A repeat interval that is not a positive span (hand-edited or damaged file) must not
    // reach the repeat arithmetic, which divides by it.
    const std::vector<std::string> repeats = {"0", "-864000", "9223372036854775807"};
    for (const std::string& repeat : repeats) {
        SCOPED_TRACE(repeat);
        // The loop variable refers into the vector, so the pointer difference is the index. Each
        // case gets its own file name; otherwise the .unreadable file of an earlier case could
        // satisfy a later check.
        std::string file = dir.path() + "/bad-repeat-" + std::to_string(&repeat - repeats.data()) + ".json";
        std::ofstream(file) << R"({"channels": [{"id": "channel", "name": "Channel"}], "pending": [{"id": 1,
            "channel": "channel", "title": "Due", "text": "t", "fireTime": "2024-07-01T00:00:00",
            "nextFireTime": "2024-07-01T00:00:00", "repeatSeconds": )" << repeat << "}]}";
        eng::DesktopNotifications d(file);
        EXPECT_TRUE(d.pending().empty());
        EXPECT_TRUE(std::filesystem::exists(file + ".unreadable"));
        // The entry's time is long past, so if it had been loaded this update would try to show it
        // and work out its next repeat.
        d.PreUpdate();
    }
    // Numbers past what their fields hold (a cast from them would be undefined).
    const std::vector<std::string> numbers = {R"("nextId": 2e132)",
                                              R"("channels": [{"id": "c", "name": "C", "importance": 1e300}])",
                                              R"("pending": [{"id": 1e20, "channel": "channel", "title": "t", "text": "t",
                                                  "fireTime": "2024-07-01T00:00:00"}])",
                                              R"("pending": [{"id": 1, "channel": "channel", "title": "t", "text": "t",
                                                  "fireTime": "2024-07-01T00:00:00", "repeatSeconds": 1e30}])"};
    // Braces turn each piece into a complete object that parses, so the refusal comes from the
    // number itself: 1e20, for example, is above the 64-bit limit of about 9.2e18.
    for (const std::string& field : numbers) {
        SCOPED_TRACE(field);
        std::string file = dir.path() + "/bad-number-" + std::to_string(&field - numbers.data()) + ".json";
        std::ofstream(file) << "{" << field << "}";
        eng::DesktopNotifications d(file);
        EXPECT_TRUE(d.pending().empty());
        EXPECT_TRUE(std::filesystem::exists(file + ".unreadable"));
    }
    EXPECT_THROW(service->SendNotification({"x", "y", "s", "l", {2024, 8, 1}, -1}, "channel"), std::runtime_error);
    // Sending applies bounds of its own and throws. This interval is far below the 64-bit limit,
    // so the upper bound must be tighter than what the type can hold.
    EXPECT_THROW(service->SendNotification({"x", "y", "s", "l", {2024, 8, 1}, INT64_MAX / 100}, "channel"),
                 std::runtime_error);
    // A refused notification must leave nothing behind in the schedule.
    EXPECT_TRUE(service->pending().empty());
}

// [SECTION] Desktop pop-ups through the notifier command

// A stand-in notifier on PATH: a real child process that writes its arguments, one
// per line, to a file of its own (or fails, for the failing case).
class DesktopPopupTest : public DesktopNotificationsTest {
protected:
    DesktopPopupTest() {
        // The base constructor has already created the service with pop-ups off, so these values
        // take effect only because the service reads them after its construction.
        eng::Settings::Global().Set("notifications.desktop_popup", "true");
        eng::Settings::Global().Set("notifications.notifier", "tarnwick-test-notifier");
        // Both values are copied into strings at once, since setenv may invalidate the pointers
        // getenv returned.
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        oldDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        // The test directory goes in front, and the old path stays behind it because the script
        // itself needs mv.
        setenv("PATH", (bin.path() + ":" + oldPath).c_str(), 1);
        setenv("DISPLAY", ":404", 1);  // a desktop session as far as the game can tell
    }
    ~DesktopPopupTest() override {
        setenv("PATH", oldPath.c_str(), 1);
        // An empty saved value stands for a variable that was not set, so it is removed again.
        oldDisplay.empty() ? unsetenv("DISPLAY") : setenv("DISPLAY", oldDisplay.c_str(), 1);
    }
    void InstallNotifier(int exitCode) {
        const std::string script = bin.path() + "/tarnwick-test-notifier";
        // The script writes to a .tmp file and then renames it, so a .txt file is complete from
        // the moment it appears. $$ is the shell's process id, which keeps two notifiers running
        // together from sharing a file. The stream is a temporary that closes at the end of the
        // statement, before the script is made executable and run.
        std::ofstream(script) << "#!/bin/sh\n"
                              << "printf '%s\\n' \"$@\" > \"" << bin.path() << "/call-$$.tmp\"\n"
                              << "mv \"" << bin.path() << "/call-$$.tmp\" \"" << bin.path() << "/call-$$.txt\"\n"
                              << "exit " << exitCode << "\n";
        ::chmod(script.c_str(), 0755);
    }
    // The argument lists the notifier was called with, once `count` calls have ended.
    std::vector<std::string> Calls(size_t count) {
        std::vector<std::string> calls;
        // Polls for at least five seconds, 500 tries of 10 ms, because the children run on their
        // own time. On a timeout it returns what it has, and the caller's comparison fails.
        for (int tries = 0; tries < 500 && calls.size() < count; ++tries) {
            // Each try reads the directory afresh, so files seen in the last one must not be
            // counted twice.
            calls.clear();
            for (const auto& f : std::filesystem::directory_iterator(bin.path()))
                if (f.path().extension() == ".txt") {
                    std::ostringstream text;
                    text << std::ifstream(f.path()).rdbuf();
                    calls.push_back(text.str());
                }
            if (calls.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Neither the directory order nor the order in which the children finish is fixed, so
        // sorting makes the result comparable.
        std::sort(calls.begin(), calls.end());
        return calls;
    }
    // Frames until every notifier started has been reaped.
    void ReapAll() {
        for (int i = 0; i < 500 && service->popups().running() > 0; ++i) {
            // Finished children are noticed while frames run, so sleeping alone would never bring
            // the count down.
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(service->popups().running(), 0u);
    }
    void Due(const std::string& title) {
        // The quote, the variable and the backquotes would all change if a shell ever interpreted
        // the text.
        service->SendNotification({title, "it's $HOME; `date`", "s", "l", {2024, 7, 18, 11}, std::nullopt}, "channel");
    }

    testing_support::TempDir bin;
    std::string oldPath, oldDisplay;
};

TEST_F(DesktopPopupTest, ADueNotificationRunsTheNotifierWithItsTextUntouched) {
    InstallNotifier(0);
    Due("Gift 1");
    Due("Gift 2");
    clock.Advance(1);
    Frames(2);
    const std::string text = "it's $HOME; `date`\n";
    // The bare -- ends the options, so a title that begins with a dash is still taken as text.
    EXPECT_EQ(Calls(2), (std::vector<std::string>{"--app-name=Tarnwick\n--\nGift 1\n" + text,
                                                  "--app-name=Tarnwick\n--\nGift 2\n" + text}));
    ReapAll();
    EXPECT_EQ(log.Count("notifier"), 0) << "a notifier that works is not reported";
}

TEST_F(DesktopPopupTest, AMissingOrFailingNotifierIsReportedOnceByName) {
    // InstallNotifier has not been called yet, so the command cannot be found on PATH.
    Due("First");
    Due("Second");
    clock.Advance(1);
    Frames(2);
    EXPECT_EQ(shownTitles.size(), 2u) << "the game still shows them";
    EXPECT_EQ(log.Count("the notifier 'tarnwick-test-notifier' is not installed"), 1);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "libnotify-bin"));

    // Installing the script later shows that a missing notifier does not stop further attempts.
    // The clock is already at 11:00:00, so the next two are due as soon as they are sent.
    InstallNotifier(3);
    Due("Third");
    Due("Fourth");
    clock.Advance(1);
    Frames(1);
    EXPECT_EQ(Calls(2).size(), 2u);
    // The exit status is known only once a child has been reaped, so the log is checked after
    // this. Two failures give one report.
    ReapAll();
    EXPECT_EQ(log.Count("the notifier failed (exit status 3)"), 1);
}

}  // namespace
