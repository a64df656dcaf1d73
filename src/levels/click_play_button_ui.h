#pragma once
// The menu's play button: the backpack for the day the event goes on with (the last
// level played, or the next one once that is won), the saved run cleared when the
// level loads. Its label names that day.
#include "levels/level_state.h"
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"

namespace eng {
class Text;
}
class BackpackUI;

class ClickPlayButtonUI : public eng::Behaviour {
public:
    eng::WeakRef<BackpackUI> backpackUI;
    eng::WeakRef<eng::Text> dayText;  // "DAY 3" under the button's title (optional)

    // currentLevel, or nextLevel once the last level played is won.
    static LoadLevelType PlayTarget();
    void OnClick();

    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    void ShowDay();
};
