/*
 * Plays named sound effects over a fixed set of audio sources on the service's object. A play
 * request finds its table entry, works out volume, pitch and loop, and goes through PlayOn, which
 * takes a source from UpdateSourceIndex and starts the clip there. The sources are shared by all
 * sounds, so a new sound may cut off an old one, and Pause and the music volume find their sounds
 * by clip. Start must have gathered the sources before anything can be heard.
 */
#include "audio/sfx_service.h"

#include <algorithm>

#include "persistence/storage_service.h"
#include "persistence/string_extensions.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

// [SECTION] Start-up

void SFXService::Awake() { ClaimInstance(this, true); }

// The order matters: the source and music lists come before the volumes, because UpdateMusicVolume
// walks both, and the volumes come before PlayOnStart, so that the first sounds already use them.
// An instance that did not win the claim in Awake does nothing.
void SFXService::Start() {
    if (Instance() != this) return;
    ErrorDetection();
    audioSources.clear();
    for (eng::AudioSource* s : gameObject().GetComponents<eng::AudioSource>()) audioSources.emplace_back(s);
    musics.clear();
    for (const auto& fx : soundEffects)
        if (fx && fx->Settings.SoundType == SoundType::Music) musics.push_back(fx);
    LoadStoredVolumes();
    PlayOnStart();
}

// The player's stored volumes apply from the start, not only once the settings
// screen has been opened: a muted game must not start loud.
void SFXService::LoadStoredVolumes() {
    if (!StorageService::Instance()) return;  // tools and tests without stored progress
    try {
        // Caught below so that unreadable storage costs only the stored volumes, not the rest of
        // Start.
        UpdateSoundSettingFromStorage();
    } catch (const std::exception& e) {
        eng::Log::Errorf("SFXService: the stored volumes cannot be read ({}); both stay at {} and {}", e.what(),
                         SFXVolume, MusicVolume);
    }
}

void SFXService::ErrorDetection() const {
    // Names in the order they first occur, as a grouping keeps them.
    std::vector<std::string> names;
    // Runs parallel to `names`: entries Hit, Coin, Hit give the names Hit, Coin with counts 2, 1,
    // and only Hit is reported. A duplicate matters because GetSoundEffect returns the first
    // match, so playing by name does not reach the later one.
    std::vector<int> counts;
    for (const auto& fx : soundEffects) {
        if (!fx) continue;  // an empty slot of the table has no name; Play skips it too
        auto it = std::find(names.begin(), names.end(), fx->Name);
        if (it == names.end()) {
            names.push_back(fx->Name);
            counts.push_back(1);
        } else {
            ++counts[static_cast<size_t>(it - names.begin())];
        }
    }
    std::string duplicates;
    for (size_t i = 0; i < names.size(); ++i)
        if (counts[i] > 1) duplicates += (duplicates.empty() ? "" : ", ") + names[i];
    if (!duplicates.empty()) eng::Log::Error("Duplicate SoundEffect names detected: " + duplicates);

    auto noClips = [](const auto& fx) { return fx && fx->Sounds.empty(); };
    // Leaves early so that the heading below is logged only when names follow it.
    if (std::none_of(soundEffects.begin(), soundEffects.end(), noClips)) return;
    eng::Log::Warning("SoundEffect(s) found without any sound tracks:");
    for (const auto& fx : soundEffects)
        if (noClips(fx)) eng::Log::Warning("SoundEffect Name: " + fx->Name);
}

void SFXService::PlayOnStart() {
    for (const auto& fx : soundEffects) {
        if (!fx || !fx->Settings.PlayOnStart) continue;
        SoundEffect& e = *fx;
        // The clip comes from this very entry, not from a lookup by name, so a duplicate name
        // still starts its own sound.
        PlayOn(e.Name, [&e]() -> const eng::AudioClipRef& { return e.GetSound(true); },
               PlayerVolume(e.Settings.SoundType) * e.Settings.Volume, e.Settings.Pitch, e.Settings.Loop);
    }
}

// [SECTION] Source choice

int SFXService::UpdateSourceIndex(int recursionCount) {
    const int n = static_cast<int>(audioSources.size());
    if (n == 0) return -1;
    // Iterative form of the round robin: up to n + 1 looks for a free source, then up
    // to n more for one that does not loop. After those n every source has been seen
    // looping, and there is no answer.
    for (;; ++recursionCount) {
        // The call count carries over between calls, so the search resumes after the last source
        // looked at: with 3 sources and a count of 4 it starts at index 1.
        currentSourceIndex = sourceCallCount % n;
        sourceCallCount += 1;
        eng::AudioSource* s = audioSources[static_cast<size_t>(currentSourceIndex)].get();
        if (!s) continue;  // a source removed from the object is never free
        // With 3 live sources, looks 0 to 3 want a free one, looks 4 to 6 accept a busy one that
        // does not loop, and look 7 gives up with -1. A source without a clip counts as free.
        if (recursionCount <= n) {
            if (s->clip() && s->isPlaying()) continue;
            return currentSourceIndex;
        }
        if (recursionCount > 2 * n) return -1;
        if (s->loop()) continue;
        // This source is still playing; the caller cuts its sound short by giving it a new clip.
        return currentSourceIndex;
    }
}

// `pick` is called only once a source is found, so a dropped sound does not choose a clip. It
// hands back a reference, which must stay valid until SetClip has taken it.
template <class Pick>
void SFXService::PlayOn(const std::string& name, Pick&& pick, float volume, float pitch, bool loop) {
    if (audioSources.empty()) {
        if (!noSourcesLogged_)
            eng::Log::Errorf("SFXService on '{}' has no AudioSource: add sources to its object. '{}' is not played",
                             gameObject().name(), name);
        // Not reset here, so a service without sources logs one error rather than one per sound.
        noSourcesLogged_ = true;
        return;
    }
    int index = UpdateSourceIndex(0);
    if (index < 0) {
        if (!allLoopingLogged_)
            eng::Log::Warningf("SFXService: every audio source plays a looping sound; '{}' is not played. "
                               "Give the service more sources than looping sounds.",
                               name);
        allLoopingLogged_ = true;
        return;
    }
    // Rearms the warning: each new spell of dropped sounds is logged once.
    allLoopingLogged_ = false;
    // The index belongs to a source that UpdateSourceIndex has just found present, so get() is not
    // null here.
    eng::AudioSource& source = *audioSources[static_cast<size_t>(index)].get();
    source.SetClip(pick());
    source.SetVolume(volume);
    source.SetPitch(pitch);
    source.SetLoop(loop);
    source.Play();
}

// [SECTION] Playing

SoundEffect* SFXService::GetSoundEffect(const std::string& name) const {
    for (const auto& fx : soundEffects)
        if (fx && fx->Name == name) return fx.get();
    return nullptr;
}

// For callers that treat an unknown name as an error; the plain Play by name ignores it instead.
SoundEffect& SFXService::Require(const std::string& name) const {
    SoundEffect* fx = GetSoundEffect(name);
    if (!fx) throw UnknownSoundEffect("SFXService: there is no sound effect named '" + name + "' in the table");
    return *fx;
}

void SFXService::Play(const std::string& name) {
    SoundEffect* fx = GetSoundEffect(name);
    if (!fx) return;
    // The player's volume for the sound type scales the entry's own volume, the same product
    // UpdateMusicVolume later applies to running music.
    PlayOn(name, [fx]() -> const eng::AudioClipRef& { return fx->GetSound(fx->Settings.RandomPlay); },
           PlayerVolume(fx->Settings.SoundType) * fx->Settings.Volume, fx->Settings.Pitch, fx->Settings.Loop);
}

void SFXService::Play(const std::string& name, int soundtrackIndex) {
    SoundEffect& fx = Require(name);
    PlayOn(name, [&fx, soundtrackIndex]() -> const eng::AudioClipRef& { return fx.GetSound(soundtrackIndex); },
           PlayerVolume(fx.Settings.SoundType) * fx.Settings.Volume, fx.Settings.Pitch, fx.Settings.Loop);
}

void SFXService::Play(const std::string& name, float volume, float pitch, bool randomPlay) {
    SoundEffect& fx = Require(name);
    // The given volume and pitch replace the entry's, and the sound does not loop even if the
    // entry says so. The player's volume still applies.
    PlayOn(name, [&fx, randomPlay]() -> const eng::AudioClipRef& { return fx.GetSound(randomPlay); },
           PlayerVolume(fx.Settings.SoundType) * volume, pitch, false);
}

void SFXService::Play(const std::string& name, const SoundSetting& setting) {
    SoundEffect& fx = Require(name);
    // The entry supplies only the clip; even the sound type that selects the player's volume comes
    // from `setting`.
    PlayOn(name, [&fx]() -> const eng::AudioClipRef& { return fx.GetSound(true); },
           PlayerVolume(setting.SoundType) * setting.Volume, setting.Pitch, setting.Loop);
}

void SFXService::Pause(const std::string& name) {
    SoundEffect& fx = Require(name);
    for (const auto& ref : audioSources) {
        eng::AudioSource* s = ref.get();
        // Matching is by clip, so every source playing one of this effect's clips is paused,
        // including one started by another effect that shares the clip.
        if (s && s->isPlaying() && fx.HasClip(s->clip().get())) s->Pause();
    }
}

void SFXService::Replace(const std::string& name, int newIndex) {
    // An unknown name throws here, before any sound has changed. The new clip goes to whichever
    // source the search yields, not necessarily the paused one.
    Pause(name);
    Play(name, newIndex);
}

void SFXService::Replace(const std::string& name, int /*currentIndex*/, int newIndex) { Replace(name, newIndex); }

// [SECTION] Volumes

void SFXService::UpdateSFXVolume(float value) { SFXVolume = value; }

namespace {

// Turns a missing service or entry into an exception, so callers get a reference they need not
// test.
StorageData& StoredVolume(StorageCommonKeyType key) {
    StorageService* storage = StorageService::Instance();
    if (!storage) throw std::runtime_error("SFXService: there is no storage service to read the volumes from");
    StorageData* entry = storage->GetData(key);
    if (!entry)
        throw std::runtime_error("SFXService: the storage has no entry " +
                                 std::string(StorageCommonKeys::GetStorageKey(key)));
    return *entry;
}

}  // namespace

void SFXService::UpdateSoundSettingFromStorage() {
    // A volume is 0 to 1; anything else stored plays at the entry's default (named once).
    float sfx = StoredVolume(StorageCommonKeyType::SoundSFXSettings).ReadFloat(0.0f, 1.0f);
    float music = StoredVolume(StorageCommonKeyType::SoundMusicSettings).ReadFloat(0.0f, 1.0f);
    // Assigned only after both reads, so a throw leaves both volumes untouched. Effects already
    // playing keep their volume until played again, while music is adjusted at once.
    SFXVolume = sfx;
    UpdateMusicVolume(music);
}

void SFXService::UpdateMusicVolume(float value) {
    MusicVolume = value;
    for (const auto& ref : audioSources) {
        eng::AudioSource* s = ref.get();
        if (!s || !s->isPlaying() || !s->clip()) continue;
        // Only entries marked as music are matched: a player volume of 0.5 and an entry volume of
        // 0.8 give 0.4. The entry's volume is used even for a track started with a volume of its
        // own.
        for (const auto& music : musics)
            if (music->HasClip(s->clip().get())) s->SetVolume(MusicVolume * music->Settings.Volume);
    }
}
