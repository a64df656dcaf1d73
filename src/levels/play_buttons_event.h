#pragma once
// The home and restart controls of a run's win and lose screens. Home goes back to
// the menu (from the win screen, to the level selection with the hint to unlock or
// wait); restart clears the saved run and opens the backpack for the same level (an
// endless run restarts endless).
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"

class BackpackUI;

class PlayButtonsEvent : public eng::Behaviour {
public:
    static constexpr float kHomeDelay = 0.2f;  // seconds of the loading screen before the menu

    bool isWinButton = false;
    eng::WeakRef<BackpackUI> backpackUI;  // the scene's, looked up when empty

    void OnClickHome();
    void OnClickRestart();
};
