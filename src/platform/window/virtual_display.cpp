/*
 * Runs Xvfb as a child process and points DISPLAY at it for as long as the object lives. The
 * constructor forks, then waits for the server to report its display number through a pipe. The
 * destructor puts DISPLAY back and stops the child. DISPLAY belongs to the whole process, so the
 * object must exist before a window is opened.
 */
#include "platform/window/virtual_display.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace eng {

VirtualDisplay::VirtualDisplay(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("Xvfb: no pipe");
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("Xvfb: cannot fork");
    if (pid_ == 0) {
        close(fds[0]);
        // Xvfb picks a free display number and writes it to the pipe.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
               "+extension", "GLX", static_cast<char*>(nullptr));
        // Reached if execlp fails. _exit leaves without running the parent's exit handlers or
        // flushing its copied buffers.
        _exit(127);
    }
    // With the parent's write end closed, read reports end of file once the child's end is gone.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Up to 15 s for the server to come up (a loaded machine).
    for (int waited = 0; waited < 15000 && number.find('\n') == std::string::npos;) {
        int r = poll(&p, 1, 250);
        // Each turn counts as 250 ms even if poll returns sooner, which limits the loop to 60
        // turns.
        waited += 250;
        if (r <= 0) {
            int status = 0;
            // Notices a child that has already exited, so a missing Xvfb does not use up the full
            // wait.
            if (waitpid(pid_, &status, WNOHANG) == pid_) break;
            continue;
        }
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof(buf));
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed? scripts/setup.sh installs it)");
    }
    // The number 99 becomes the display name ":99".
    display_ = ":" + number;
    if (const char* prev = std::getenv("DISPLAY")) previous_ = prev, hadPrevious_ = true;
    setenv("DISPLAY", display_.c_str(), 1);
}

VirtualDisplay::~VirtualDisplay() {
    if (hadPrevious_) setenv("DISPLAY", previous_.c_str(), 1);
    else unsetenv("DISPLAY");
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Waits for the exit so that no zombie process is left.
        waitpid(pid_, nullptr, 0);
    }
}

}  // namespace eng
