#include "levels/play_buttons_event.h"

#include "levels/backpack_ui.h"
#include "levels/level_buttons_menu.h"
#include "levels/level_manager.h"
#include "levels/menu_actions.h"
#include "levels/scene_index.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "run/state_manager.h"

void PlayButtonsEvent::OnClickHome() {
    MenuActions::PlaySound("Click1");
    LevelManager* levels = LevelManager::Instance();
    if (!levels) {
        // A scene without the manager (tests, tools) loads the menu itself.
        engine().SetTimeScale(1.0f);  // a frozen run must not carry its time scale into the menu
        engine().LoadScene(kMenuScene);
        return;
    }
    // Level 0 is the menu: the way home needs no trusted time.
    if (!levels->LoadLevel(0, kHomeDelay) || !isWinButton) return;
    levels->OnStartCallback = [] {
        eng::Engine& e = eng::Engine::Current();
        if (auto* menu = e.FindObjectOfType<LevelButtonsMenu>(/*includeInactive=*/true)) menu->LoadMenuAfterLevel();
    };
}

void PlayButtonsEvent::OnClickRestart() {
    MenuActions::PlaySound("Click1");
    const StateManager* run = StateManager::Instance();
    const bool endless = run && run->endlessMode;
    MenuActions::ClearSavedRun();
    if (!backpackUI) backpackUI = BackpackUI::Find(engine());
    if (BackpackUI* backpack = backpackUI.get()) {
        backpack->Display(LoadLevelType::currentLevel, [endless] {
            if (endless) MenuActions::RequestEndless();
        });
        if (endless) backpack->DisplayEndlessMode();
        return;
    }
    // No backpack in this scene (tests, tools): the level again at once.
    if (LevelManager* levels = LevelManager::Instance()) {
        if (levels->LoadLevel(LoadLevelType::currentLevel, BackpackUI::kLoadDelay) && endless)
            MenuActions::RequestEndless();
        return;
    }
    engine().SetTimeScale(1.0f);
    engine().LoadScene(kLevelScene);
}
