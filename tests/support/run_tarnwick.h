#pragma once
// Runs the real executable (its path comes from CTest) with the shell's `prefix`
// (environment assignments) and returns its exit code and output.
#include "build_paths.h"
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testing_support {

struct RunResult {
    int rc;
    std::string out;
};

inline RunResult RunTarnwick(const std::string& args, const std::string& prefix = "") {
    const char* exe = std::getenv("TARNWICK_EXE");
    std::string path = exe ? exe : TARNWICK_BINARY_DIR "/tarnwick";
    std::string cmd = prefix + (prefix.empty() ? "" : " ") + path + " " + args + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {-1, ""};
    std::array<char, 512> buf{};
    while (fgets(buf.data(), static_cast<int>(buf.size()), p)) out += buf.data();
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace testing_support
