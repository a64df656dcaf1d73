/*
 * Prints the description that DesktopNotifications gives of its default schedule file to stdout;
 * the exit status is 0 whatever that text says.
 */
#include "tools/notifications_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "platform/notifications/notification_service.h"

namespace tools {

CLI::App* NotificationsCommand::Add(CLI::App& cli) {
    return cli.add_subcommand("notifications", "List the local notification schedule");
}

int NotificationsCommand::Run(const CommandContext&) {
    std::fputs(eng::DesktopNotifications::DescribeFile(eng::DesktopNotifications::DefaultFile()).c_str(), stdout);
    return 0;
}

}  // namespace tools
