#pragma once
// Schedules the event month's local notifications on every start: one per day for
// 18 to 31 July at a random full hour, then a reminder every 10 days from 1 August.
// Uses the machine's own clock and local zone, not the trusted network time.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"

struct NotificationRegister {
    std::string title;
    std::string body;
    int Date = 0;  // the day of July
};

class OSNotification : public eng::Behaviour {
public:
    static constexpr const char* ChannelId = "tarnwick_notification_channel";
    static constexpr const char* ChannelGroupId = "tarnwick_main_notification_group";

    std::vector<NotificationRegister> notificationRegisters;

    void Awake() override;
    void Start() override;

private:
    void InitializeAndroidNotifications();
    void CancelAndScheduleNotifications();
    void ScheduleNotifications();
    void ScheduleRepeatingNotificationAfterJuly(const std::string& title, const std::string& body);
};
