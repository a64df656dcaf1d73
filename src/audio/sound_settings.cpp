/*
 * Keeps each volume in step in three places: its storage entry, its slider and the sound service.
 * Start finds the services and entries, hooks up the sliders and then pushes the stored values
 * outward. After that a slider's change travels the other way, through a Save handler into the
 * service and the entry. Start has to run before the reload or the handlers, because they use the
 * entry pointers it fills in.
 */
#include "audio/sound_settings.h"

#include <stdexcept>

#include "persistence/string_extensions.h"

namespace {

StorageData& Require(StorageData* entry, const char* what) {
    if (!entry) throw std::runtime_error(std::string("SoundSettings: the storage has no entry ") + what);
    return *entry;
}

}  // namespace

SFXService& SoundSettings::Service() const {
    SFXService* s = SFXManager.get();
    if (!s) throw std::runtime_error("SoundSettings: there is no SFXService");
    return *s;
}

void SoundSettings::Start() {
    // A reference set beforehand is kept; the shared instance is only the fallback.
    if (!SFXManager) SFXManager = SFXService::Instance();
    if (!Memory) Memory = StorageService::Instance();
    StorageService* storage = Memory.get();
    if (!storage) throw std::runtime_error("SoundSettings: there is no StorageService");
    SFXData = storage->GetData(StorageCommonKeyType::SoundSFXSettings);
    MusicData = storage->GetData(StorageCommonKeyType::SoundMusicSettings);
    // Remove, then add: each handler is attached once however often this runs.
    if (eng::Slider* s = SFX.get()) {
        s->onValueChanged.RemoveListener(this);
        s->onValueChanged.AddListener(this, [this](float v) { SaveSFXLevel(v); });
    }
    if (eng::Slider* m = Music.get()) {
        m->onValueChanged.RemoveListener(this);
        m->onValueChanged.AddListener(this, [this](float v) { SaveMusicLevel(v); });
    }
    UpdateSoundSetting();
}

void SoundSettings::OnDestroy() {
    // The handlers capture this object, so they must be detached before it goes away while a
    // slider may live on.
    if (eng::Slider* s = SFX.get()) s->onValueChanged.RemoveAllListeners(this);
    if (eng::Slider* m = Music.get()) m->onValueChanged.RemoveAllListeners(this);
}

void SoundSettings::UpdateSoundSetting() {
    // A volume is 0 to 1; anything else stored shows at the entry's default (named once).
    float sfx = Require(SFXData, "SoundSFXSettings").ReadFloat(0.0f, 1.0f);
    // Both entries are read before anything is changed, so a missing one throws with the sliders
    // and the service untouched.
    float music = Require(MusicData, "SoundMusicSettings").ReadFloat(0.0f, 1.0f);
    // Showing the stored value is not a change by the player: nothing to store again.
    if (eng::Slider* s = SFX.get()) s->SetValueWithoutNotify(sfx);
    if (eng::Slider* m = Music.get()) m->SetValueWithoutNotify(music);
    SFXService& service = Service();
    service.SFXVolume = sfx;
    // Unlike the plain assignment for effects, this call also reaches music that is already
    // playing.
    service.UpdateMusicVolume(music);
}

void SoundSettings::SaveSFXLevel(float value) {
    // The service comes first: if there is none, this throws and nothing is stored.
    Service().SFXVolume = value;
    Require(SFXData, "SoundSFXSettings").Write(value);
}

void SoundSettings::SaveMusicLevel(float value) {
    Service().UpdateMusicVolume(value);
    Require(MusicData, "SoundMusicSettings").Write(value);
}
