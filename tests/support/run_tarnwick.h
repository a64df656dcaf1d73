#pragma once
// Runs the real executable (its path comes from CTest, or TARNWICK_EXE) with the
// shell's `prefix` (environment assignments) and returns its exit code and output
// (stdout and stderr together).
#include "build_paths.h"
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
    int rc;
    std::string out;
};

inline std::string TarnwickPath() {
    const char* exe = std::getenv("TARNWICK_EXE");
    return exe ? exe : TARNWICK_BINARY_DIR "/tarnwick";
}

inline FILE* StartTarnwick(const std::string& args, const std::string& prefix) {
    const std::string cmd = prefix + (prefix.empty() ? "" : " ") + TarnwickPath() + " " + args + " 2>&1";
    return popen(cmd.c_str(), "r");
}

// Reads a started run to its end.
inline RunResult FinishTarnwick(FILE* p) {
    RunResult r{-1, ""};
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline RunResult RunTarnwick(const std::string& args, const std::string& prefix = "") {
    return FinishTarnwick(StartTarnwick(args, prefix));
}

// One run per entry of `args`, all started at the same moment; the results in order.
inline std::vector<RunResult> RunTarnwickTogether(const std::vector<std::string>& args, const std::string& prefix = "") {
    std::vector<FILE*> running;
    for (const std::string& a : args) running.push_back(StartTarnwick(a, prefix));
    std::vector<RunResult> results;
    for (FILE* p : running) results.push_back(FinishTarnwick(p));
    return results;
}

}  // namespace testing_support
