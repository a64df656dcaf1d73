#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/desktop_settings.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "support/temp_dir.h"

namespace {

using eng::DesktopSettings;
using eng::InputAction;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class DesktopSettingsTest : public testing::Test {
protected:
    DesktopSettingsTest() : path(dir.path() + "/settings.json") { eng::Settings::Global().Clear(); }
    ~DesktopSettingsTest() override {
        eng::Settings::Global().Clear();
        DesktopSettings::Replace(DesktopSettings{});
    }
    void WriteFile(const std::string& text) { std::ofstream(path) << text; }
    // A fresh start: the file read again, as the game does at launch.
    DesktopSettings Relaunch() {
        eng::Settings::Global().Clear();
        eng::Settings::Global().LoadFile(path);
        DesktopSettings::LoadCurrent();
        return DesktopSettings::Current();
    }

    testing_support::TempDir dir;
    std::string path;
};

struct DamagedCase {
    const char* name;
    const char* json;  // one damaged key, merged into a file of good values
    const char* key;   // what the warning must name
};

class DamagedValue : public DesktopSettingsTest, public testing::WithParamInterface<DamagedCase> {};

// One bad value costs that key alone: the rest keep the file's values, the warning
// names the key, and the file is not touched by reading it.
TEST_P(DamagedValue, FallsBackForThatKeyAloneAndLeavesTheFile) {
    nlohmann::json good = nlohmann::json::parse(R"({
        "window": {"vsync": false, "pause_on_focus_loss": false},
        "target_frame_rate": 144, "ui": {"scale": 1.3, "damage_numbers": false},
        "camera": {"screen_shake": false},
        "input": {"keys": {"pause": "p", "boost": "b"}, "gamepad": {"pause": "GamepadB", "dead_zone": 0.35}},
        "net": {"time_host": "example.test"}})");
    good.merge_patch(nlohmann::json::parse(GetParam().json));
    WriteFile(good.dump(2));
    const std::string before = ReadAll(path);

    eng::LogCapture log;
    DesktopSettings d = Relaunch();
    int warnings = 0;
    std::string text;
    for (const auto& e : log.entries())
        if (e.text.find("Settings file") != std::string::npos) ++warnings, text = e.text;
    EXPECT_EQ(warnings, 1) << text;
    EXPECT_NE(text.find(std::string("'") + GetParam().key + "'"), std::string::npos) << text;
    EXPECT_EQ(ReadAll(path), before);

    // Every other key kept its value; the damaged one has its default.
    DesktopSettings expected;
    expected.vsync = false;
    expected.pauseOnFocusLoss = false;
    expected.frameRateCap = 144;
    expected.uiScale = 1.3f;
    expected.damageNumbers = false;
    expected.screenShake = false;
    expected.bindings.keys[static_cast<size_t>(InputAction::Pause)] = "p";
    expected.bindings.keys[static_cast<size_t>(InputAction::Boost)] = "b";
    expected.bindings.pads[static_cast<size_t>(InputAction::Pause)] = "GamepadB";
    expected.bindings.stickDeadZone = 0.35f;
    const std::string key = GetParam().key;
    const DesktopSettings defaults;
    if (key == "window.vsync") expected.vsync = defaults.vsync;
    if (key == "ui.scale") expected.uiScale = defaults.uiScale;
    if (key == "target_frame_rate") expected.frameRateCap = defaults.frameRateCap;
    if (key == "input.keys.boost") expected.bindings.keys[static_cast<size_t>(InputAction::Boost)] = "Space";
    if (key == "input.gamepad.pause") expected.bindings.pads[static_cast<size_t>(InputAction::Pause)] = "GamepadStart";
    if (key == "input.gamepad.dead_zone") expected.bindings.stickDeadZone = defaults.bindings.stickDeadZone;
    EXPECT_EQ(d, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DamagedValue,
    testing::Values(DamagedCase{"VsyncAsText", R"({"window": {"vsync": "yes"}})", "window.vsync"},
                    DamagedCase{"ScaleNotANumber", R"({"ui": {"scale": "big"}})", "ui.scale"},
                    DamagedCase{"ScaleOutOfRange", R"({"ui": {"scale": 7}})", "ui.scale"},
                    DamagedCase{"FrameCapTooLow", R"({"target_frame_rate": 5})", "target_frame_rate"},
                    DamagedCase{"ScreenshotKey", R"({"input": {"keys": {"boost": "F12"}}})", "input.keys.boost"},
                    DamagedCase{"UnknownButton", R"({"input": {"gamepad": {"pause": "GamepadZ"}}})", "input.gamepad.pause"},
                    DamagedCase{"DeadZoneTooBig", R"({"input": {"gamepad": {"dead_zone": 1.5}}})", "input.gamepad.dead_zone"}),
    [](const testing::TestParamInfo<DamagedCase>& i) { return std::string(i.param.name); });

// Two actions on one key cannot both hold: every binding takes its default (both
// reported), the other settings stay.
TEST_F(DesktopSettingsTest, BindingsThatCollideFallBackToTheDefaults) {
    WriteFile(R"({"ui": {"scale": 1.5}, "input": {"keys": {"pause": "w"}}})");
    eng::LogCapture log;
    DesktopSettings d = Relaunch();
    EXPECT_EQ(d.bindings, eng::InputBindings::Defaults());
    EXPECT_FLOAT_EQ(d.uiScale, 1.5f);
    bool named = false;
    for (const auto& e : log.entries()) named |= e.text.find("\"w\" is already bound to Move up") != std::string::npos;
    EXPECT_TRUE(named);
}

// A change rewrites the file: other keys keep their values, a damaged key is
// repaired, the new value comes back after a restart, no temporary file stays.
TEST_F(DesktopSettingsTest, AChangeIsStoredWithTheRestOfTheFileAndSurvivesARestart) {
    WriteFile(R"({"net": {"time_host": "example.test"}, "ui": {"scale": "big"}, "storage.pass_phrase": "x"})");
    DesktopSettings d = Relaunch();
    d.bindings.keys[static_cast<size_t>(InputAction::MoveUp)] = "i";
    d.vsync = false;
    EXPECT_EQ(DesktopSettings::Change(d), "");

    nlohmann::json file = nlohmann::json::parse(ReadAll(path));
    EXPECT_EQ(file["net"]["time_host"], "example.test");
    EXPECT_EQ(file["storage.pass_phrase"], "x");
    EXPECT_EQ(file["ui"]["scale"], 1.0);
    EXPECT_EQ(file["input"]["keys"]["move_up"], "i");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    eng::LogCapture log;
    DesktopSettings back = Relaunch();
    EXPECT_EQ(back, d);
    EXPECT_TRUE(log.entries().empty()) << log.entries().front().text;
}

TEST_F(DesktopSettingsTest, ANewFileIsPrivateAndAFileThatIsNoJsonIsNeverOverwritten) {
    eng::Settings::Global().LoadFile(path);  // missing: remembered all the same
    DesktopSettings d;
    d.fullscreen = true;
    ASSERT_EQ(DesktopSettings::Change(d), "");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    WriteFile("{ not json");
    const int before = DesktopSettings::revision();
    EXPECT_NE(DesktopSettings::Change(DesktopSettings{}).find("not valid JSON"), std::string::npos);
    EXPECT_EQ(ReadAll(path), "{ not json");
    // The change still holds for this session.
    EXPECT_EQ(DesktopSettings::revision(), before + 1);
    EXPECT_FALSE(DesktopSettings::Current().fullscreen);
}

}  // namespace
