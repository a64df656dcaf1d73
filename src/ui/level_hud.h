#pragma once
// The level scene's screens and their controllers: the game screen (bars, counters,
// wave and timer, pause button, boss banner), the pause, between-waves, level-up,
// lose (with the revive offer) and win screens, the HUD (UIManager), the card
// manager with the level's cards, and the frame-time overlay.
//
// Every control a player (or the level runner's script) presses has a stable object
// name; see docs/tools.md ("Level screens").
#include <vector>

#include "platform/core/engine.h"
#include "ui/scene_ui.h"
#include "upgrades/card_data_object.h"
#include "upgrades/card_manager.h"

class UIManager;
class FPSDisplay;

// The design data the screens need, read once before any level is built.
struct LevelHudData {
    std::vector<CardDataObject> cards;
    CardDeal deal;

    // data/cards.json: the cards and the "deal" settings. Throws DesignDataError
    // naming the file, the entry and the field.
    static LevelHudData Load();
};

struct LevelHud {
    UIManager* hud = nullptr;
    CardManager* cards = nullptr;
    FPSDisplay* fps = nullptr;
};

// Builds everything under the scene's canvas and registers the screens with its
// UIService. Call inside the level scene's build, after the run is created: the
// HUD's start then shows what the run's start has set.
LevelHud BuildLevelHud(eng::Engine& engine, const SceneUI& ui, const LevelHudData& data);
