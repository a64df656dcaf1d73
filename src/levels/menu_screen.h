#pragma once
// The menu's plain main screen until the level selection lands: the event's title,
// the best endless score, a "Play" button (the next level once the last one played
// is won, else that one again) and an "Endless" button. Both go through the level
// manager, which refuses with a toast when a load cannot be made. Object names are
// stable for scripts and tests: "MainMenu", "PlayButton", "EndlessButton", "BestScore".
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/weak_ref.h"

namespace eng {
class Text;
}

class MenuScreen : public eng::Behaviour {
public:
    static constexpr float kLoadDelay = 0.5f;  // as the backpack's play button waits

    eng::WeakRef<eng::Text> bestScoreText;

    void Start() override;

    void OnClickPlay();
    void OnClickEndless();
};

// Builds the screen under `canvas` (the scene's screen canvas).
MenuScreen& BuildMenuScreen(eng::Engine& engine, eng::Object& canvas);

// The start-up scene's one job: 0.2 s after its start, the menu scene is loaded.
class LoadMenu : public eng::Behaviour {
public:
    static constexpr float kDelay = 0.2f;
    void Start() override;
};
