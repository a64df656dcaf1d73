#pragma once
// One per scene: starts the scene's music and pauses the other one.
#include <string>

#include "audio/sfx_service.h"
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"

class SoundPlayer : public eng::Behaviour {
public:
    static constexpr const char* menuMusic = "MenuMusic";
    static constexpr const char* gameMusic = "GameMusic";

    bool isMenu = false;  // the menu scene; false: a level
    eng::WeakRef<SFXService> sfxService;

    // For the scene's controls to bind to.
    void play(const std::string& soundID);

    void OnEnable() override;
    void Start() override;
};
