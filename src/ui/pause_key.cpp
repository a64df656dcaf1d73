#include "ui/pause_key.h"

#include "levels/scene_index.h"
#include "platform/core/engine.h"
#include "platform/input/input_system.h"
#include "run/state_manager.h"
#include "ui/ui_manager.h"

void PauseKey::Update() {
    eng::InputSystem* in = eng::CurrentInput();
    if (!in) return;
    // The boost key does what the HUD's boost control does (refused while recharging).
    if (in->ActionDown(eng::InputAction::Boost) && engine().time().timeScale > 0.0f)
        if (StateManager* run = StateManager::Instance()) run->EnableBoostSpeed();
    if (!in->pausePressed()) return;
    // Looked up on the first press only: the HUD is one object of the scene.
    if (!hud_) hud_.Reset(engine().FindObjectOfType<UIManager>());
    // Pausing is refused by the HUD itself outside a wave in play.
    if (UIManager* hud = hud_.get()) hud->OnHitPause();
}

void AddPauseKeyToLevels(eng::Engine& engine) {
    engine.sceneLoaded.AddListener(&engine, [&engine](int index) {
        if (index == kLevelScene) engine.CreateObject("PauseKey").AddComponent<PauseKey>();
    });
}
