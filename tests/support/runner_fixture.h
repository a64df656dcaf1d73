#pragma once
// The executable run as a user runs it from a shell, on a data folder of the test's
// own (DIR/data) beside the files the test writes (scripts, level files).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "support/run_tarnwick.h"
#include "support/temp_dir.h"

namespace testing_support {

class RunnerTest : public ::testing::Test {
protected:
    // Writes `text` to DIR/name; returns its path.
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = dir.path() + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    RunResult Run(const std::string& args) { return RunTarnwick("--quiet --data-dir " + dir.path() + "/data " + args); }
    // A game event log, one object a line.
    static std::vector<nlohmann::json> Events(const std::string& path) {
        std::vector<nlohmann::json> out;
        std::ifstream in(path);
        for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
        return out;
    }

    TempDir dir;
};

}  // namespace testing_support
