#include "levels/endless_button.h"

#include <exception>
#include <string>

#include "levels/backpack_ui.h"
#include "levels/menu_actions.h"
#include "persistence/storage_service.h"
#include "persistence/stored_counter.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

void EndlessButton::Awake() {
    if (auto* button = gameObject().GetComponent<eng::Button>()) button->onClick.AddListener(this, [this] { OnClick(); });
}

void EndlessButton::Start() {
    StoredCounter score(StorageCommonKeyType::Score);
    if (score.Entry()) bestScore = score.ReadOrReport("EndlessButton", "0 is shown").value_or(0);
    if (eng::Text* t = bestScoreTxt.get()) t->text = "Best: " + std::to_string(bestScore);
}

void EndlessButton::OnClick() {
    MenuActions::PlaySound("Click1");
    BackpackUI* backpack = backpackUI.get();
    if (!backpack) {
        eng::Log::Error("EndlessButton: there is no backpack screen to open");
        return;
    }
    // The last level played stays the last played (currentLevel): an endless run is
    // no day of the event, so it must not move the event on by a day.
    backpack->Display(LoadLevelType::currentLevel, MenuActions::EndlessRunAction());
    backpack->DisplayEndlessMode();
}
