/*
 * Checks how AudioSystem::Install picks a back end: an unusable device leads to a silent one on
 * which sources still play to their end, and an unknown name throws.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "support/engine_fixture.h"

namespace {

using AudioSystemTest = testing_support::EngineTest;

TEST_F(AudioSystemTest, NoDeviceFallsBackToSilenceWithOneWarningAndSoundStillRuns) {
    eng::Settings::Global().Set("audio.device", "tarnwick-no-such-device");
    eng::AudioSystem& audio = eng::AudioSystem::Install(E(), "openal");
    // Settings are global, so the device name is replaced right after Install and does not leak
    // into later tests.
    eng::Settings::Global().Set("audio.device", "");
    EXPECT_EQ(audio.backend().name(), "silent");
    int warnings = 0;
    // The comparison adds 1 for every entry other than Info, so an error would break the count as
    // well.
    for (const auto& e : log.entries()) warnings += e.level != eng::LogLevel::Info;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "no sound device"));
    EXPECT_EQ(&eng::AudioSystem::Install(E(), "openal"), &audio);  // installed once
    EXPECT_EQ(&eng::AudioSystem::Of(E()), &audio);

    auto& src = E().CreateObject("s").AddComponent<eng::AudioSource>();
    src.SetClip(std::make_shared<eng::AudioClip>("c", std::vector<float>(100, 0.2f), 1000));
    src.Play();
    EXPECT_EQ(audio.playingCount(), 1);
    // 100 samples at 1000 Hz last 0.1 s, five frames of 0.02 s; seven leave some slack.
    Frames(1 + 6, 0.02f);
    EXPECT_EQ(audio.playingCount(), 0);
}

TEST_F(AudioSystemTest, UnknownBackendNameIsASettingsError) {
    EXPECT_THROW(eng::AudioSystem::Install(E(), "speakers"), eng::SettingsError);
}

}  // namespace
