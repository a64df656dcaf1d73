#include "levels/click_play_button_ui.h"

#include <string>

#include "levels/backpack_ui.h"
#include "levels/level_manager.h"
#include "levels/menu_actions.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

void ClickPlayButtonUI::Awake() {
    if (auto* button = gameObject().GetComponent<eng::Button>()) button->onClick.AddListener(this, [this] { OnClick(); });
}

void ClickPlayButtonUI::OnEnable() { ShowDay(); }
void ClickPlayButtonUI::Start() { ShowDay(); }

LoadLevelType ClickPlayButtonUI::PlayTarget() {
    // The event goes on from the last level played: once it is won, with the next one
    // (which the level manager only plays when it is open); until then the same again.
    LevelManager* m = LevelManager::Instance();
    const int last = LevelManager::StoredLevelNumber();
    const bool won = m && last >= 1 && last <= static_cast<int>(m->levelStates.size()) &&
                     m->levelStates[static_cast<size_t>(last - 1)] == LevelState::UnlockAndCompleted;
    return won ? LoadLevelType::nextLevel : LoadLevelType::currentLevel;
}

void ClickPlayButtonUI::ShowDay() {
    if (eng::Text* t = dayText.get()) t->text = "DAY " + std::to_string(BackpackUI::LevelFor(PlayTarget()));
}

void ClickPlayButtonUI::OnClick() {
    MenuActions::PlaySound("Click1");
    BackpackUI* backpack = backpackUI.get();
    if (!backpack) {
        eng::Log::Error("ClickPlayButtonUI: there is no backpack screen to open");
        return;
    }
    backpack->Display(PlayTarget(), MenuActions::ClearSavedRunAction());
}
