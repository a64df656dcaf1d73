#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/sfx_service.h"
#include "audio/sound_settings.h"
#include "persistence/string_extensions.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/ui/slider.h"
#include "support/engine_fixture.h"
#include "persistence/storage_fixture.h"

namespace {

using K = StorageCommonKeyType;

// Stored progress with the two volume entries, a sound service with a music loop
// and an effect, and (on demand) the settings screen with its two sliders.
class SoundSettingsTest : public testing_support::StorageTest {
protected:
    // The volumes go in as raw text after a frame, which lets a test store something that is no
    // number, such as "loud". Call it before MakeSound, whose service reads them as it starts.
    void MakeStorage(const char* sfx, const char* music) {
        MakeService({Entry(K::SoundSFXSettings, "1"), Entry(K::SoundMusicSettings, "1")});
        Frame();
        Store().SetString("CK_SS", sfx);
        Store().SetString("CK_SM", music);
    }
    SFXService& MakeSound() {
        SFXService* s = nullptr;
        E().Build([&] {
            eng::Object& o = E().CreateObject("SFXService");
            // Three sources let the music loop keep source 0 while an effect plays on source 1.
            for (int i = 0; i < 3; ++i) o.AddComponent<eng::AudioSource>();
            s = &o.AddComponent<SFXService>();
            auto music = std::make_shared<SoundEffect>();
            music->Name = "MenuMusic";
            music->Sounds = {std::make_shared<eng::AudioClip>("song", std::vector<float>(8000, 0.1f), 1000)};
            music->Settings.SoundType = SoundType::Music;
            music->Settings.Loop = true;
            music->Settings.Volume = 0.5f;
            auto hit = std::make_shared<SoundEffect>();
            hit->Name = "Hit";
            hit->Sounds = {std::make_shared<eng::AudioClip>("hit", std::vector<float>(5000, 0.1f), 1000)};
            s->soundEffects = {music, hit};
        });
        // The frame lets the service start, so the stored volumes are already applied when the
        // caller gets it.
        Frame();
        return *s;
    }
    SoundSettings& MakeScreen() {
        SoundSettings* screen = nullptr;
        E().Build([&] {
            eng::Object& o = E().CreateObject("Settings");
            sfxSlider = &E().CreateObject("SFX", &o).AddComponent<eng::Slider>();
            musicSlider = &E().CreateObject("Music", &o).AddComponent<eng::Slider>();
            screen = &o.AddComponent<SoundSettings>();
            // The sliders are assigned inside the build, before the screen's Start needs them.
            screen->SFX = sfxSlider;
            screen->Music = musicSlider;
        });
        Frame();
        return *screen;
    }
    eng::AudioSource& Source(SFXService& s, int i) { return *s.audioSources[static_cast<size_t>(i)].get(); }

    eng::Slider* sfxSlider = nullptr;
    eng::Slider* musicSlider = nullptr;
};

TEST_F(SoundSettingsTest, TheScreenShowsTheStoredVolumesAndAppliesThem) {
    MakeStorage("0.25", "0.5");
    SFXService& sfx = MakeSound();
    // The service already holds the stored volumes here. Moving both to 1 first means the checks
    // below can pass through the screen's own start alone.
    sfx.SFXVolume = 1.0f;
    sfx.Play("MenuMusic");
    sfx.UpdateMusicVolume(1.0f);
    MakeScreen();
    EXPECT_FLOAT_EQ(sfxSlider->value(), 0.25f);
    EXPECT_FLOAT_EQ(musicSlider->value(), 0.5f);
    EXPECT_FLOAT_EQ(sfx.SFXVolume, 0.25f);
    EXPECT_FLOAT_EQ(sfx.MusicVolume, 0.5f);
    EXPECT_FLOAT_EQ(Source(sfx, 0).volume(), 0.25f);  // 0.5 of the music's own 0.5
    EXPECT_EQ(Store().GetString("CK_SS", ""), "0.25");  // showing them stores nothing new
}

TEST_F(SoundSettingsTest, MovingASliderAppliesAndStoresTheVolume) {
    MakeStorage("1", "1");
    SFXService& sfx = MakeSound();
    sfx.Play("MenuMusic");
    sfx.Play("Hit");
    MakeScreen();
    sfxSlider->SetValue(0.3f);
    EXPECT_FLOAT_EQ(sfx.SFXVolume, 0.3f);
    EXPECT_EQ(Store().GetString("CK_SS", ""), "0.3");
    EXPECT_FLOAT_EQ(Source(sfx, 1).volume(), 1.0f);  // the effect already playing keeps its volume
    musicSlider->SetValue(0.2f);
    EXPECT_EQ(Store().GetString("CK_SM", ""), "0.2");
    // 0.2 from the slider times the music's own 0.5.
    EXPECT_FLOAT_EQ(Source(sfx, 0).volume(), 0.1f);
}

TEST_F(SoundSettingsTest, TheServiceStartsWithTheStoredVolumesAndAnAdsEndRestoresThem) {
    MakeStorage("0.4", "0.6");
    SFXService& sfx = MakeSound();
    EXPECT_FLOAT_EQ(sfx.SFXVolume, 0.4f);
    EXPECT_FLOAT_EQ(sfx.MusicVolume, 0.6f);
    sfx.Play("MenuMusic");
    // An advertisement silences the game, and its end restores the stored volumes.
    sfx.SFXVolume = 0.0f;
    sfx.UpdateMusicVolume(0.0f);
    EXPECT_FLOAT_EQ(Source(sfx, 0).volume(), 0.0f);
    sfx.UpdateSoundSettingFromStorage();
    EXPECT_FLOAT_EQ(sfx.SFXVolume, 0.4f);
    // The stored 0.6 times the music's own 0.5; the loop playing since before the silence is
    // brought back without a new Play.
    EXPECT_FLOAT_EQ(Source(sfx, 0).volume(), 0.3f);
}

// A stored volume is a number from 0 to 1; anything else (no number, out of range,
// not finite) plays and shows at the entry's default, and the entry is named.
TEST_F(SoundSettingsTest, AStoredVolumeThatIsNoVolumeGivesTheDefault) {
    for (const char* bad : {"loud", "-7", "1e30", "NaN", "Infinity", "", "1.5"}) {
        engine.reset();  // the old engine goes first: a new one is the current one
        engine = std::make_unique<eng::Engine>();
        log.Clear();
        MakeStorage(bad, "0.5");
        SFXService& sfx = MakeSound();
        EXPECT_FLOAT_EQ(sfx.SFXVolume, 1.0f) << bad;
        EXPECT_FLOAT_EQ(sfx.MusicVolume, 0.5f) << bad << ": the other volume is kept";
        sfx.UpdateSoundSettingFromStorage();
        EXPECT_FLOAT_EQ(sfx.SFXVolume, 1.0f) << bad;
        MakeScreen();
        EXPECT_FLOAT_EQ(sfxSlider->value(), 1.0f) << bad;
        EXPECT_FLOAT_EQ(musicSlider->value(), 0.5f) << bad;
        EXPECT_TRUE(log.Contains("CK_SS")) << bad << ": the entry is named";
        EXPECT_FALSE(log.Contains("CK_SM")) << bad;
        EXPECT_FALSE(log.Contains("'Settings' in Start")) << bad;
        EXPECT_EQ(Store().GetString("CK_SS"), bad) << "left until the player moves the slider";
    }
}

}  // namespace
