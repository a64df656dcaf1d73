#pragma once
// The menu scene's screens: the main screen a player reads at a glance (the gem
// counter, the calendar panel, the grid of the 31 daily levels with the unlock
// buttons, play, endless, and the buttons of the wheel, the outfit shop, the
// leaderboard and the settings) and the backpack screen every level starts from.
// Every control has a stable object name (docs/tools.md, "Screen object names").
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/weak_ref.h"
#include "ui/scene_ui.h"

class BackpackUI;
class ClickPlayButtonUI;
class EndlessButton;
class LevelButtonsMenu;
class LevelTimerUIEvent;
class PurchaseLevel;

// The main screen's root ("MainMenu"): what it is made of, for tests and tools.
class MenuScreen : public eng::Behaviour {
public:
    eng::WeakRef<LevelButtonsMenu> levelSelection;
    eng::WeakRef<LevelTimerUIEvent> calendar;
    eng::WeakRef<ClickPlayButtonUI> play;
    eng::WeakRef<EndlessButton> endless;
    eng::WeakRef<PurchaseLevel> unlockByAds;
    eng::WeakRef<PurchaseLevel> unlockByGems;
    eng::WeakRef<BackpackUI> backpack;

    void Start() override;  // logs "menu_loaded" for the level runner's event log
};

// Builds the main screen (shown; UIType Menu and LevelSelectMenu), the backpack
// screen (hidden) and the scene's gem display under the scene's canvas, registered
// with its UIService. Other subsystems add their screens to the same service; the
// main screen's buttons for them come alive when they are there.
MenuScreen& BuildMenuScreen(eng::Engine& engine, const SceneUI& ui);

// The start-up scene's one job: 0.2 s after its start, the menu scene is loaded.
class LoadMenu : public eng::Behaviour {
public:
    static constexpr float kDelay = 0.2f;
    void Start() override;
};
