#pragma once
// Desktop pop-ups for notifications, through the desktop's notifier command
// (`notify-send` from the Debian package libnotify-bin; setting
// notifications.notifier names another). The command gets an argument list, never a
// shell line, so titles are not interpreted; it runs as a child that is reaped later,
// so showing never waits. What keeps pop-ups from appearing is logged once by name:
// no desktop session, a notifier missing from PATH, a notifier that fails.
#include <sys/types.h>

#include <string>
#include <vector>

namespace eng {

class DesktopPopups {
public:
    // Reads notifications.desktop_popup (false: nothing is shown, nothing logged) and
    // notifications.notifier each time, so a changed setting applies at once.
    void Show(const std::string& title, const std::string& text);
    // Reaps notifiers that have ended (a failing one is reported once); every frame.
    void Reap();
    // Notifiers started and not yet reaped.
    size_t running() const { return running_.size(); }

    // The executable `command` runs: itself when it holds a '/', else the first
    // match on PATH; empty when there is none.
    static std::string FindOnPath(const std::string& command);

private:
    std::vector<pid_t> running_;
    bool reportedNoSession_ = false;
    bool reportedMissing_ = false;
    bool reportedFailure_ = false;
};

}  // namespace eng
