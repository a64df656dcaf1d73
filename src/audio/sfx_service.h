#pragma once
// The one sound service: every effect and both music loops are played by name
// through it. It owns no sources of its own making: the pool is every AudioSource on
// its object, taken at start, and chosen round robin (free sources first, never a
// looping one when all are busy). The first service wins and survives scene loads.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/sound_effect.h"
#include "audio/sound_setting.h"
#include "platform/audio/audio_source.h"
#include "platform/core/behaviour.h"
#include "platform/core/single_instance.h"
#include "platform/core/weak_ref.h"

// A request named an effect that is not in the table (where it must exist).
class UnknownSoundEffect : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SFXService : public eng::Behaviour, public eng::SingleInstance<SFXService> {
public:
    float SFXVolume = 1.0f;    // player volume for effects, 0..1
    float MusicVolume = 1.0f;  // player volume for music, 0..1
    // The sound table, in table order (set before the service starts).
    std::vector<std::shared_ptr<SoundEffect>> soundEffects;
    // Taken at start: every AudioSource on this object, and the music effects.
    std::vector<eng::WeakRef<eng::AudioSource>> audioSources;
    int32_t currentSourceIndex = 0;
    int32_t sourceCallCount = 0;  // source choices made so far; never reset
    std::vector<std::shared_ptr<SoundEffect>> musics;

    // [SECTION] Playing
    // A name not in the table does nothing, silently.
    void Play(const std::string& name);
    // With the clip at `soundtrackIndex`. The effect must exist.
    void Play(const std::string& name, int soundtrackIndex);
    // With this volume factor, pitch and clip choice, never looping. The effect must exist.
    void Play(const std::string& name, float volume, float pitch, bool randomPlay);
    // With the setting's volume, pitch, looping and sound type, and a random clip. The
    // effect must exist.
    void Play(const std::string& name, const SoundSetting& setting);
    // Pauses every pool source playing one of the effect's clips. The effect must exist.
    void Pause(const std::string& name);
    void Replace(const std::string& name, int newIndex);
    void Replace(const std::string& name, int currentIndex, int newIndex);

    // The first effect in table order with exactly this name, or nullptr.
    SoundEffect* GetSoundEffect(const std::string& name) const;

    // [SECTION] Volumes
    // Sounds already playing keep their volume.
    void UpdateSFXVolume(float value);
    // Applies at once to the music already playing (only to music).
    void UpdateMusicVolume(float value);
    // Reads both stored volumes (entries SoundSFXSettings and SoundMusicSettings of
    // the storage service) as floats: SFXVolume takes the first, UpdateMusicVolume the
    // second. Throws when there is no storage service or entry, or a text is no number.
    void UpdateSoundSettingFromStorage();

    // The next pool source for a sound (round robin, free ones first, then the next
    // one that does not loop), or -1 when every source plays a looping sound.
    int UpdateSourceIndex(int recursionCount);

    void Awake() override;
    void Start() override;

private:
    SoundEffect& Require(const std::string& name) const;
    float PlayerVolume(SoundType type) const { return type == SoundType::Music ? MusicVolume : SFXVolume; }
    // Chooses the next source, then sets the clip `pick` gives and starts it; nothing
    // when no source can be had.
    template <class Pick>
    void PlayOn(const std::string& name, Pick&& pick, float volume, float pitch, bool loop);
    void ErrorDetection() const;
    void LoadStoredVolumes();
    void PlayOnStart();

    bool allLoopingLogged_ = false;
    bool noSourcesLogged_ = false;
};
