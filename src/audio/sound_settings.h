#pragma once
// The settings screen's two volume sliders: they show the stored volumes when the
// screen starts, and a change is applied to the sound service and stored at once.
#include "audio/sfx_service.h"
#include "persistence/storage_data.h"
#include "persistence/storage_service.h"
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/slider.h"

class SoundSettings : public eng::Behaviour {
public:
    eng::WeakRef<StorageService> Memory;
    eng::WeakRef<SFXService> SFXManager;
    eng::WeakRef<eng::Slider> SFX;    // effects volume, 0..1
    eng::WeakRef<eng::Slider> Music;  // music volume, 0..1
    // The entries SoundSFXSettings and SoundMusicSettings, taken at start. They
    // belong to the storage service, which lives for the whole process.
    StorageData* SFXData = nullptr;
    StorageData* MusicData = nullptr;

    // Reloads both stored volumes into the sliders and the service.
    void UpdateSoundSetting();
    // The sliders' change handlers: apply to the service, then store the float text.
    void SaveSFXLevel(float value);
    void SaveMusicLevel(float value);

    void Start() override;
    void OnDestroy() override;

private:
    SFXService& Service() const;
};
