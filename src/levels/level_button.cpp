/*
 * Shows one level's state on its button and answers clicks on it. UpdateButton copies the state
 * from the level manager into levelState, and OnClick decides from that copy: an open level is
 * handed to the backpack screen by number, a locked one gets a toast with the days left.
 */
#include "levels/level_button.h"

#include <string>

#include "levels/backpack_ui.h"
#include "levels/level_buttons_menu.h"
#include "levels/level_manager.h"
#include "levels/menu_actions.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "ui/toast_system.h"

void LevelButton::Awake() {
    if (auto* button = gameObject().GetComponent<eng::Button>()) button->onClick.AddListener(this, [this] { OnClick(); });
}

void LevelButton::Start() { InsureAfterJulySetup(); }

void LevelButton::InsureAfterJulySetup() {
    // Changes only this button's copy; the next UpdateButton overwrites it with the manager's
    // state.
    if (LevelManager::IS_AFTER_JULY && levelState == LevelState::Lock) levelState = LevelState::UnlockAndNotCompleted;
}

LevelManager* LevelButton::Manager() {
    if (!levelManager) levelManager = LevelManager::Instance();
    return levelManager.get();
}

void LevelButton::UpdateButton() {
    LevelManager* m = Manager();
    // Level 3 reads levelStates[2]; a Level of 0 gives -1, fails the range check and counts as
    // locked.
    const int i = Level - 1;
    levelState = m && i >= 0 && i < static_cast<int>(m->levelStates.size()) ? m->levelStates[static_cast<size_t>(i)]
                                                                            : LevelState::Lock;
    if (eng::Image* bg = BG.get()) {
        switch (levelState) {
            case LevelState::UnlockAndNotCompleted: bg->color = UnlockedColor; break;
            case LevelState::UnlockAndCompleted: bg->color = CompletedColor; break;
            default: bg->color = LockedColor; break;
        }
    }
    if (eng::Object* mark = completedMark.get()) mark->SetActive(levelState == LevelState::UnlockAndCompleted);
    if (eng::Object* mark = lockedMark.get()) mark->SetActive(levelState == LevelState::Lock);
}

void LevelButton::Toast(const std::string& text) {
    MenuActions::Toast(ToastManager, text, "LevelButton " + std::to_string(Level));
}

void LevelButton::OnClick() {
    MenuActions::PlaySound("Click1");
    if (levelState != LevelState::Lock) {
        if (::LevelButtonsMenu* menu = LevelButtonsMenu.get()) menu->UpdateButtons();
        BackpackUI* backpack = backpackUI.get();
        if (!backpack) {
            eng::Log::Errorf("LevelButton {}: there is no backpack screen to open", Level);
            return;
        }
        // Sets by hand what Display(int) would set, before LoadUI prints the target. Clearing the
        // action matters: one left by an endless opening that was closed without playing would
        // otherwise run with this level's load.
        backpack->useTargetLevel = true;
        backpack->targetLevel = Level;
        backpack->afterLevelLoadAction = {};
        backpack->LoadUI();
        return;
    }
    LevelManager* m = Manager();
    const int day = m ? m->GetLastOpenLevel() : 0;  // 0 without a trusted time
    // Level 9 with day 6 as the last open one gives 3 days. Zero or less means the calendar has
    // reached the level while the button still holds Lock, so the toast names no wait.
    const int wait = Level - day;
    if (wait <= 0)
        Toast(kLockedToast);
    else
        Toast(std::string(kLockedToast) + " and it will be open in " + std::to_string(wait) + " day(s).");
}
