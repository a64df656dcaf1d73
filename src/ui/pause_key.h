#pragma once
// Esc (or a gamepad's Start) in a level opens the pause screen, as the HUD's pause
// control does. Added to each level scene by the windowed game; the pause screen's
// own controls resume.
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"

class UIManager;

class PauseKey : public eng::Behaviour {
public:
    void Update() override;

private:
    eng::WeakRef<UIManager> hud_;
};

// From now on every level scene `engine` loads gets a PauseKey.
void AddPauseKeyToLevels(eng::Engine& engine);
