/*
 * Shows a notification by starting the desktop's notifier as a child process and returning without
 * waiting for it. Show checks the setting, the session and the command in that order, then keeps
 * the child's pid in running_. Reap later collects the children that have ended; Show calls it
 * too, but without regular calls the last ones would stay as zombies. The reported flags hold each
 * kind of trouble to one log line per object.
 */
#include "platform/notifications/desktop_popups.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/settings.h"

extern char** environ;

namespace eng {

namespace {

constexpr const char* kTag = "<color=#FFB000>Notifications: </color>";

// The regular-file test matters because folders usually carry the execute bit too.
bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string DesktopPopups::FindOnPath(const std::string& command) {
    if (command.empty()) return "";
    if (command.find('/') != std::string::npos) return IsExecutableFile(command) ? command : "";
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "";
    // With PATH "/usr/bin::/opt" this tries /usr/bin, the current folder, then /opt. The last
    // entry has no colon after it, so substr takes the rest and the loop ends there. An unset PATH
    // acts as one empty entry.
    while (true) {
        size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        // An empty entry is the current folder, as for the shell.
        std::string candidate = (dir.empty() ? std::string(".") : std::string(dir)) + "/" + command;
        if (IsExecutableFile(candidate)) return candidate;
        if (colon == std::string_view::npos) return "";
        dirs.remove_prefix(colon + 1);
    }
}

void DesktopPopups::Show(const std::string& title, const std::string& text) {
    const Settings& s = Settings::Global();
    if (!s.GetBool("notifications.desktop_popup", true)) return;
    Reap();
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as not set.
    if (!(x11 && *x11) && !(wayland && *wayland)) {
        if (!std::exchange(reportedNoSession_, true))
            Log::Infof("{}no desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set): notifications show in "
                       "the game only",
                       kTag);
        return;
    }
    const std::string command = s.GetString("notifications.notifier", "notify-send");
    const std::string exe = FindOnPath(command);
    if (exe.empty()) {
        if (!std::exchange(reportedMissing_, true))
            Log::Warningf("{}desktop pop-ups are off: the notifier '{}' is not installed (not found on PATH); install "
                          "the Debian package libnotify-bin or set notifications.notifier",
                          kTag, command);
        return;
    }
    // The "--" ends the options, so a title that starts with '-' is still taken as text.
    std::vector<std::string> args = {command, "--app-name=Tarnwick", "--", title, text};
    // These pointers lead into the strings of `args`, which must stay unchanged until the spawn
    // returns.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int err = posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawn returns the error number itself and does not report through errno.
    if (err != 0) {
        if (!std::exchange(reportedFailure_, true))
            Log::Warningf("{}the notifier '{}' could not be started: {}", kTag, exe, std::strerror(err));
        return;
    }
    running_.push_back(pid);
}

void DesktopPopups::Reap() {
    // Only our own children are waited for, never any child of the process.
    std::erase_if(running_, [this](pid_t p) {
        int status = 0;
        pid_t r = ::waitpid(p, &status, WNOHANG);
        // Zero means still running, so the pid stays. Any other result drops it, including an
        // error from waitpid, which would otherwise be retried for ever.
        if (r == 0) return false;
        if (r == p && WIFEXITED(status) && WEXITSTATUS(status) != 0 && !std::exchange(reportedFailure_, true))
            Log::Warningf("{}the notifier failed (exit status {}): the desktop may have no notification service",
                          kTag, WEXITSTATUS(status));
        return true;
    });
}

}  // namespace eng
