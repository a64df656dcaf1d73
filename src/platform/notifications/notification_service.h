#pragma once
// Local notifications scheduled on this machine: channel groups and channels,
// notifications at a local date and time with an optional repeat, cancel-all, and
// the permission to post them. The game talks to NotificationService; the desktop
// implementation keeps the schedule in a file of the data folder
// ("notifications.json"), shows a notification that falls due while the game runs
// (the log, `onNotificationShown` for a toast, and a desktop pop-up through
// DesktopPopups) and remembers the player's permission.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/date_time.h"
#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/notifications/desktop_popups.h"

namespace eng {

// The platform's importance scale: none 0, low 2, default 3, high 4.
enum class NotificationImportance { None = 0, Low = 2, Default = 3, High = 4 };

struct NotificationChannelGroup {
    std::string id;
    std::string name;
    std::string description;
};

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    std::string group;
    NotificationImportance importance = NotificationImportance::Default;
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    std::vector<int64_t> vibrationPattern;
    int lockScreenVisibility = 0;
};

struct Notification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    DateTime fireTime;                      // local wall-clock time
    std::optional<int64_t> repeatSeconds;   // repeat interval, none for a single showing
};

struct ScheduledNotification {
    int id = 0;
    std::string channel;
    Notification notification;
    // The next showing: the fire time, or for a repeating notification sent after
    // its fire time, the first repeat that is not yet past.
    DateTime nextFireTime;
};

enum class NotificationPermission { NotDetermined, Granted, Denied };

class NotificationService {
public:
    virtual ~NotificationService() = default;
    // Registering an id again replaces it.
    virtual void RegisterChannelGroup(const NotificationChannelGroup& group) = 0;
    // Throws when the channel names a group that is not registered.
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // Removes every pending and shown notification of the game.
    virtual void CancelAllNotifications() = 0;
    // Schedules a notification; throws on an unknown channel. Answers its id.
    virtual int SendNotification(const Notification& n, const std::string& channelId) = 0;

    virtual NotificationPermission permission() const = 0;
    // Answers at once when the player has answered before; otherwise asks through
    // the UI's prompt and remembers the answer. Without a prompt: not granted, asked again later.
    virtual void RequestPermission(std::function<void(bool granted)> done) = 0;
};

class DesktopNotifications : public EngineSystem, public NotificationService {
public:
    // The engine's service, installed on first use, on the file of the data folder.
    static DesktopNotifications& Of(Engine& engine);
    static std::string DefaultFile();

    // Loads the schedule from `file` when it exists; an unreadable file is logged and set aside.
    explicit DesktopNotifications(std::string file);

    void RegisterChannelGroup(const NotificationChannelGroup& group) override;
    void RegisterChannel(const NotificationChannel& channel) override;
    void CancelAllNotifications() override;
    int SendNotification(const Notification& n, const std::string& channelId) override;
    NotificationPermission permission() const override { return permission_; }
    void RequestPermission(std::function<void(bool granted)> done) override;

    // The UI's permission dialog: shows the question, then calls `answer` once with
    // Granted or Denied (remembered), or NotDetermined when it was closed unanswered.
    std::function<void(std::function<void(NotificationPermission)> answer)> permissionPrompt;
    // Raised on the main thread when a notification is shown while the game runs.
    Event<const ScheduledNotification&> onNotificationShown;

    const std::vector<NotificationChannelGroup>& groups() const { return groups_; }
    const std::vector<NotificationChannel>& channels() const { return channels_; }
    // Pending notifications, in the order sent.
    const std::vector<ScheduledNotification>& pending() const { return pending_; }
    const std::vector<ScheduledNotification>& shown() const { return shown_; }
    const std::string& file() const { return file_; }
    const DesktopPopups& popups() const { return popups_; }

    // Shows what is due by the clock (eng::Clock::LocalNow), once per frame.
    void PreUpdate() override;
    // A readable listing of a schedule file, for `tarnwick notifications`.
    static std::string DescribeFile(const std::string& file);

private:
    void Show(const ScheduledNotification& s);
    void Load();
    void Save() const;

    std::string file_;
    std::vector<NotificationChannelGroup> groups_;
    std::vector<NotificationChannel> channels_;
    std::vector<ScheduledNotification> pending_;
    std::vector<ScheduledNotification> shown_;
    NotificationPermission permission_ = NotificationPermission::NotDetermined;
    int nextId_ = 1;
    bool asking_ = false;
    DesktopPopups popups_;
};

}  // namespace eng
