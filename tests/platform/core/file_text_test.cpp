// Whole files from outside are read up to their limit only: past it the reader
// says which file and which limit, also for a file with no end (a device).
#include "platform/core/file_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/core/design_data.h"
#include "support/temp_dir.h"

namespace {

TEST(FileText, AFileIsReadUpToItsLimitAndRefusedPastIt) {
    testing_support::TempDir dir;
    const std::string path = dir.path() + "/f.json";
    std::ofstream(path) << "0123456789";
    EXPECT_EQ(eng::ReadFileText(path, 10, "a test file"), "0123456789");
    try {
        eng::ReadFileText(path, 9, "a test file");
        ADD_FAILURE() << "a file past its limit was read";
    } catch (const eng::FileTooLarge& e) {
        EXPECT_EQ(std::string(e.what()), "'" + path + "' is larger than the limit of 9 bytes for a test file");
    }
    EXPECT_EQ(eng::ReadFileText(dir.path() + "/missing", 9, "a test file"), std::nullopt);
    // No size to trust: the read stops one byte past the limit.
    EXPECT_THROW(eng::ReadFileText("/dev/zero", 1u << 20, "a test file"), eng::FileTooLarge);
    EXPECT_EQ(eng::SizeText(8u << 20), "8 MiB");
    EXPECT_EQ(eng::SizeText(64u << 10), "64 KiB");
}

// A design data file (or a level file) of a million waves is refused before it is parsed.
TEST(FileText, AHugeDesignDataFileIsRefusedNamingTheLimit) {
    testing_support::TempDir dir;
    const std::string path = dir.path() + "/levels.json";
    {
        std::ofstream out(path);
        out << "{\"waves\": [";
        const std::string wave = "{\"Time\": 30, \"SpawnRate\": 1},";
        for (size_t n = 0; n * wave.size() <= eng::FileLimits::kDesignData; ++n) out << wave;
        out << "{\"Time\": 30, \"SpawnRate\": 1}]}";
    }
    try {
        eng::DataFile::Load(path);
        ADD_FAILURE() << "a file past the limit was read";
    } catch (const eng::DesignDataError& e) {
        EXPECT_NE(std::string(e.what()).find("larger than the limit of 8 MiB for a design data file"), std::string::npos)
            << e.what();
        EXPECT_EQ(e.file(), path);
    }
}

}  // namespace
