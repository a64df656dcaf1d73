/*
 * Checks how settings are looked up and converted, and how log text with colour tags is stored and
 * printed. A value given through Set wins over the environment, which wins over the file, which
 * wins over the caller's default. The fixture writes and loads a fresh JSON file for each settings
 * test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/core/settings.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side off each other's file.
        path = std::filesystem::temp_directory_path() / ("tw-settings-" + std::to_string(::getpid()) + ".json");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // LoadFile reads it.
        std::ofstream(path) << R"({"net": {"time_host": "https://time.example", "retries": 3},
                                  "ads.sdk_key": "abc123", "volume": 0.5, "hosts": ["a", "b"], "bad": "x"})";
        s.LoadFile(path.string());
    }
    // The environment outlives the fixture, and an override left behind would reach later tests.
    void TearDown() override {
        std::filesystem::remove(path);
        ::unsetenv("TARNWICK_NET_RETRIES");
    }
    std::filesystem::path path;
    eng::Settings s;
};

TEST_F(SettingsTest, FileThenEnvironmentThenCommandLine) {
    EXPECT_EQ(s.GetString("net.time_host", ""), "https://time.example");
    EXPECT_EQ(s.GetInt("net.retries", 0), 3);
    EXPECT_EQ(s.GetInt("missing", 7), 7);
    ::setenv("TARNWICK_NET_RETRIES", "5", 1);
    // The variable was set after LoadFile, so the file's 3 must not be fixed at load time.
    EXPECT_EQ(s.GetInt("net.retries", 0), 5);
    s.Set("net.retries", "9");
    EXPECT_EQ(s.GetInt("net.retries", 0), 9);
    EXPECT_FLOAT_EQ(s.GetFloat("volume", 0), 0.5f);
    EXPECT_EQ(s.GetStringList("hosts", {}), (std::vector<std::string>{"a", "b"}));
    // A list given as one string is split at its commas.
    s.Set("hosts", "x,y,z");
    EXPECT_EQ(s.GetStringList("hosts", {}).size(), 3u);
}

TEST_F(SettingsTest, MalformedValuesNameTheSetting) {
    try {
        s.GetInt("bad", 0);
        FAIL() << "expected SettingsError";
    } catch (const eng::SettingsError& e) {
        EXPECT_NE(std::string(e.what()).find("'bad'"), std::string::npos);
    }
    // Set takes any text; the error comes when a typed getter converts it, and the default does
    // not hide it.
    s.Set("net.retries", "three");
    EXPECT_THROW(s.GetInt("net.retries", 0), eng::SettingsError);
    s.Set("flag", "maybe");
    EXPECT_THROW(s.GetBool("flag", false), eng::SettingsError);
    // This overwrites the fixture's file, which s has already read.
    std::ofstream(path) << R"({"ads": {"sdk_key": "s3cr3t" oops})";
    eng::Settings broken;
    try {
        broken.LoadFile(path.string());
        FAIL() << "expected SettingsError";
    } catch (const eng::SettingsError& e) {
        EXPECT_EQ(std::string(e.what()).find("s3cr3t"), std::string::npos) << e.what();  // never quotes the file
    }
    // A missing file is reported by the return value, a malformed one by an exception.
    EXPECT_FALSE(broken.LoadFile("/nonexistent/settings.json"));
}

TEST_F(SettingsTest, SecretsAreMasked) {
    std::string d = s.Describe();
    EXPECT_EQ(d.find("abc123"), std::string::npos);
    EXPECT_NE(d.find("ads.sdk_key = ********"), std::string::npos);
    EXPECT_NE(d.find("net.time_host = https://time.example"), std::string::npos);
}

TEST(LogTest, TagsKeptInEntriesStrippedOrColouredOnOutput) {
    eng::LogCapture cap;
    eng::Log::SetConsoleEnabled(false);
    const char* text = "<color=#0096FF>Game Data Storage Manager: </color> Saving Game to Memory...";
    eng::Log::Info(text);
    // Switched back on before the ASSERT, which would leave the test early and keep the console
    // off.
    eng::Log::SetConsoleEnabled(true);
    ASSERT_EQ(cap.entries().size(), 1u);
    EXPECT_EQ(cap.entries()[0].text, text);
    EXPECT_EQ(eng::Log::StripTags(text), "Game Data Storage Manager:  Saving Game to Memory...");
    // The hex pairs become decimal: 00, 96, FF give 0, 150, 255.
    EXPECT_EQ(eng::Log::TagsToAnsi(text),
              "\x1b[38;2;0;150;255mGame Data Storage Manager: \x1b[0m Saving Game to Memory...");
    // A lone "<" that opens no tag is kept.
    EXPECT_EQ(eng::Log::StripTags("a < b <color=red>c</color>"), "a < b c");
}

}  // namespace
