#pragma once
// One daily level on the selection grid: coloured by the level's state (completed,
// open, locked), it opens the backpack for its level, or, while locked, tells the
// player when the calendar opens it.
#include <string>

#include "levels/level_state.h"
#include "platform/core/behaviour.h"
#include "platform/ui/color.h"
#include "platform/core/weak_ref.h"

namespace eng {
class Image;
class Object;
}  // namespace eng
class BackpackUI;
class LevelButtonsMenu;
class LevelManager;
class ToastSystem;

class LevelButton : public eng::Behaviour {
public:
    static constexpr eng::Color CompletedColor{65 / 255.0f, 166 / 255.0f, 69 / 255.0f, 1.0f};
    static constexpr eng::Color LockedColor{86 / 255.0f, 87 / 255.0f, 90 / 255.0f, 1.0f};
    static constexpr eng::Color UnlockedColor{179 / 255.0f, 180 / 255.0f, 184 / 255.0f, 1.0f};
    static constexpr const char* kLockedToast = "This Level is Locked";

    eng::WeakRef<BackpackUI> backpackUI;
    eng::WeakRef<eng::Image> BG;  // coloured by the state
    int Level = 0;                // 1-based
    eng::WeakRef<ToastSystem> ToastManager;  // the scene's, looked up when empty
    eng::WeakRef<::LevelButtonsMenu> LevelButtonsMenu;
    LevelState levelState = LevelState::Lock;  // as last read
    eng::WeakRef<LevelManager> levelManager;   // LevelManager::Instance() when empty
    // Shown by state: a star once won, a lock while locked (scene data, optional).
    eng::WeakRef<eng::Object> completedMark;
    eng::WeakRef<eng::Object> lockedMark;

    // With every level open by the calendar, a button never starts out locked.
    void InsureAfterJulySetup();
    // Reads the level's state from the level manager (Lock for a level it has no
    // entry for) and colours the button.
    void UpdateButton();
    int GetLevel() const { return Level; }
    void OnClick();

    void Awake() override;
    void Start() override;

private:
    LevelManager* Manager();
    void Toast(const std::string& text);
};
