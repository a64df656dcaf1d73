#pragma once
// Starts a program with some environment variables changed (an empty value removes
// one), its output (stdout and stderr together) in a file, and keeps its raw wait
// status so a test can tell a signal from an exit code.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

struct ChildResult {
    int status = -1;  // as waitpid gives it
    std::string out;
    bool Signalled(int sig) const { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }
    bool Exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

class Child {
public:
    Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          const std::string& outFile)
        : outFile_(outFile) {
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            if (!env.count(kv.substr(0, kv.find('=')))) envText.push_back(kv);
        }
        for (auto& [k, v] : env)
            if (!v.empty()) envText.push_back(k + "=" + v);
        std::vector<char*> args, envp;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (auto& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    ChildResult Wait() {
        ChildResult r;
        if (pid_ > 0 && ::waitpid(pid_, &r.status, 0) == pid_) pid_ = -1;
        std::ifstream in(outFile_);
        std::stringstream text;
        text << in.rdbuf();
        r.out = text.str();
        return r;
    }

private:
    std::string outFile_;
    pid_t pid_ = -1;
};

inline ChildResult RunChild(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                            const std::string& outFile) {
    return Child(argv, env, outFile).Wait();
}

// A forked copy of this test process that runs `work(reportFd)` (which must not
// return: it writes reports into the pipe until it is killed). The parent gets the
// child's pid and the pipe's read end; pid -1 when the pipe or the fork failed.
struct ForkedChild {
    pid_t pid = -1;
    int reports = -1;
};

template <class Work>
ForkedChild ForkReportingChild(Work&& work) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        work(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return {};
    }
    return {pid, fds[0]};
}

}  // namespace testing_support
