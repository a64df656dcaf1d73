// Where the design data folder is found: the setting as given, the installed folder
// beside the program's prefix, the source tree only for the build's own programs,
// and the places listed when none holds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/data_folder.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Folders of the fixture, relative to its temporary root.
constexpr const char* kInstalledExe = "prefix/bin/tarnwick";
constexpr const char* kBuildExe = "build/tarnwick";
constexpr const char* kBesidePrefix = "prefix/share/tarnwick/data";
constexpr const char* kBesideBuild = "share/tarnwick/data";
constexpr const char* kSource = "src/data";
constexpr const char* kSetting = "mine";

struct FolderCase {
    const char* name;
    const char* setting;                 // nullptr: not set
    const char* exe;                     // where the program runs from
    std::vector<const char*> existing;   // folders made before the lookup
    const char* found;                   // nullptr: the lookup fails
    std::vector<const char*> lookedIn;   // the message's places when it fails
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class DataFolderTest : public ::testing::TestWithParam<FolderCase> {
protected:
    std::string At(const char* rel) const { return (fs::path(root.path()) / rel).string(); }
    testing_support::TempDir root;
};

TEST_P(DataFolderTest, FindsTheFirstPlaceThatHoldsTheFolder) {
    const FolderCase& c = GetParam();
    fs::create_directories(At("build"));
    for (const char* folder : c.existing) fs::create_directories(At(folder));
    eng::DataFolderPlaces places;
    if (c.setting) places.setting = At(c.setting);
    places.executable = At(c.exe);
    places.besideExecutable = "../share/tarnwick/data";
    places.buildDir = At("build");
    places.sourceData = At(kSource);

    if (c.found) {
        EXPECT_EQ(eng::DataFolder::Find(places), At(c.found));
        return;
    }
    std::string expected = "cannot find the game's data folder (looked in: ";
    for (size_t i = 0; i < c.lookedIn.size(); ++i) expected += (i ? ", " : "") + At(c.lookedIn[i]);
    expected += ")";
    try {
        eng::DataFolder::Find(places);
        ADD_FAILURE() << "found a folder";
    } catch (const eng::DataFolderError& e) {
        EXPECT_EQ(std::string(e.what()), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, DataFolderTest,
    ::testing::Values(
        FolderCase{"InstalledBesideThePrefix", nullptr, kInstalledExe, {kBesidePrefix, kSource}, kBesidePrefix, {}},
        FolderCase{"TheSettingAsGivenOverTheInstalledOne", kSetting, kInstalledExe, {kSetting, kBesidePrefix}, kSetting, {}},
        FolderCase{"AMissingSettingIsNotReplaced", kSetting, kInstalledExe, {kBesidePrefix}, nullptr, {kSetting}},
        FolderCase{"TheBuildsOwnProgramUsesTheSourceTree", nullptr, kBuildExe, {kSource}, kSource, {}},
        FolderCase{"TheBuildsOwnProgramPrefersAnInstalledFolder", nullptr, kBuildExe, {kBesideBuild, kSource}, kBesideBuild, {}},
        FolderCase{"ACopyElsewhereIgnoresTheSourceTree", nullptr, kInstalledExe, {kSource}, nullptr, {kBesidePrefix}},
        FolderCase{"NothingAnywhereListsEveryPlace", nullptr, kBuildExe, {}, nullptr, {kBesideBuild, kSource}}),
    [](const ::testing::TestParamInfo<FolderCase>& i) { return std::string(i.param.name); });

}  // namespace
