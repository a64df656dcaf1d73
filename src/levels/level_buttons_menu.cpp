/*
 * Keeps the level buttons in step with the level manager by pulling: no level state is held here,
 * and a refresh just asks the buttons to update themselves. Enabling runs the manager's UpdateData
 * first and refreshes afterwards, so the buttons read the new states. The first time update causes
 * one more refresh, through a listener attached a short delay after Start and taken off on
 * destruction.
 */
#include "levels/level_buttons_menu.h"

#include "levels/level_button.h"
#include "levels/level_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/text.h"
#include "services/time_manager.h"
#include "ui/ui_service.h"

namespace {
const char* const kTimeListener = "LevelButtonsMenu.firstTime";
}

// The cached manager serves until it is gone or marked for removal; then the scene is searched
// again. A failed search caches null, so the next call searches once more.
TimeManager* LevelButtonsMenu::Time() {
    TimeManager* tm = timeManager.get();
    if (!tm || tm->gameObject().isPendingRemoval()) {
        tm = engine().FindObjectOfType<TimeManager>();
        timeManager = tm;
    }
    return tm;
}

void LevelButtonsMenu::OnEnable() { OpenLevelMenuEvent(); }

void LevelButtonsMenu::Start() {
    UpdateButtons();
    DetachTimeListener();
    Invoke("AttachTimeListener", kAttachDelay, [this] { AttachTimeListener(); });
}

void LevelButtonsMenu::OnDisable() {
    if (eng::Text* hint = SelectMenuText.get()) hint->text.clear();
}

void LevelButtonsMenu::OnDestroy() { DetachTimeListener(); }

void LevelButtonsMenu::AttachTimeListener() {
    TimeManager* tm = Time();
    if (!tm) return;
    listeningTo_ = tm;
    tm->OnTimeUpdatedForFirstTime.AddListener(
        this, [this] { Invoke("UpdateButtons", kRefreshDelay, [this] { UpdateButtons(); }); }, kTimeListener);
    // A first update that finished before the listener came is not raised again.
    if (tm->isUpdatedAtLeastOnce) Invoke("UpdateButtons", kRefreshDelay, [this] { UpdateButtons(); });
}

void LevelButtonsMenu::DetachTimeListener() {
    // Goes through listeningTo_ and not Time(), which could by now return a different manager that
    // does not hold this listener.
    if (TimeManager* tm = listeningTo_.get()) tm->OnTimeUpdatedForFirstTime.RemoveListener(this, kTimeListener);
    listeningTo_ = nullptr;
}

void LevelButtonsMenu::UpdateButtons() {
    for (const auto& ref : levelButtons)
        if (LevelButton* b = ref.get()) b->UpdateButton();
}

void LevelButtonsMenu::OpenLevelMenuEvent() {
    if (LevelManager* m = LevelManager::Instance())
        m->UpdateData();
    else
        eng::Log::Warning("LevelButtonsMenu: there is no LevelManager; the buttons show every level locked");
    UpdateButtons();
    if (eng::Text* hint = SelectMenuText.get()) hint->text.clear();
}

void LevelButtonsMenu::LoadMenuAfterLevel() {
    if (UIService* ui = uiService.get()) ui->LoadUIByType(UIType::LevelSelectMenu);
    if (eng::Text* hint = SelectMenuText.get()) hint->text = kUnlockHint;
}
