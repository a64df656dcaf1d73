#pragma once
// The level selection: the grid of daily level buttons and its hint line. The
// buttons are a cache of the level manager's states, read again when the selection
// opens, at its start and one second after the scene's first trusted time.
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"

namespace eng {
class Text;
}
class LevelButton;
class TimeManager;
class UIService;

class LevelButtonsMenu : public eng::Behaviour {
public:
    static constexpr const char* kUnlockHint = "Unlock a new Level Or Wait Until Tomorrow!";
    static constexpr float kAttachDelay = 0.15f;   // the time listener is (re)attached this long after start
    static constexpr float kRefreshDelay = 1.0f;   // the buttons are read this long after the first time

    eng::WeakRef<TimeManager> timeManager;  // the scene's, looked up among active objects when empty
    std::vector<eng::WeakRef<LevelButton>> levelButtons;
    eng::WeakRef<eng::Text> SelectMenuText;
    eng::WeakRef<UIService> uiService;

    // UpdateButton on every button, in order.
    void UpdateButtons();
    // The selection is opened: the calendar rule is applied, the buttons read, the hint cleared.
    void OpenLevelMenuEvent();
    // Back from a won level: the selection with the hint to unlock or wait.
    void LoadMenuAfterLevel();

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    TimeManager* Time();
    void AttachTimeListener();
    void DetachTimeListener();

    eng::WeakRef<TimeManager> listeningTo_;
};
