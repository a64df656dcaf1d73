#pragma once
// The backpack screen, shown before every level: it names the level about to start
// ("DAY 7" or "ENDLESS MODE"), shows the free-revive tokens and start-coin bonuses
// held (a warning marker while none is held), sells one more of each for gems, and
// its play button finally asks the level manager for the load.
//
// The opening control leaves the target and an optional action; the action runs once,
// when play is pressed and the level manager accepts the load (a refused load keeps
// it for the next press, so no request is spent on a load that never happens).
//
// [SECTION] Fields
// [SECTION] Opening
// [SECTION] The screen's controls
#include <functional>
#include <string>

#include "levels/level_state.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/color.h"
#include "ui/scene_ui.h"

namespace eng {
class Image;
class Object;
class Text;
}  // namespace eng
class LevelManager;
class StorageService;
class StorageData;
class UIService;
enum class StorageCommonKeyType : int32_t;

class BackpackUI : public eng::Behaviour {
public:
    // [SECTION] Fields
    static constexpr int freeReviveCost = 1000;  // gems per free-revive token
    static constexpr int startCoinCost = 1000;   // gems per start-coin bonus
    static constexpr float kLoadDelay = 0.5f;    // seconds of the loading screen before the level
    static constexpr const char* kEndlessLabel = "ENDLESS MODE";
    // Told when the get-more-gems dialog is not in this scene.
    static constexpr const char* kNotEnoughGemsToast = "Not Enough Gems!";

    bool useTargetLevel = false;  // play loads targetLevel by number instead of loadLevel by type
    int targetLevel = 0;          // shown, and with useTargetLevel loaded
    LoadLevelType loadLevel = LoadLevelType::nextLevel;
    eng::WeakRef<eng::Text> targetLevelText;
    std::function<void()> afterLevelLoadAction;  // run once, when the load is accepted

    eng::WeakRef<eng::Text> freeReviveAmountText;
    eng::WeakRef<eng::Object> freeReviveWarningIndicator;  // shown while no token is held
    eng::WeakRef<eng::Text> freeReviveCostText;
    eng::WeakRef<eng::Text> startCoinAmountText;
    eng::WeakRef<eng::Object> startCoinWarningIndicator;  // shown while no bonus is held
    eng::WeakRef<eng::Text> startCoinCostText;
    // The buy buttons' plates: full colour while the gems cover the price, dimmed when not.
    eng::WeakRef<eng::Image> freeReviveBuyPlate;
    eng::WeakRef<eng::Image> startCoinBuyPlate;
    eng::Color buyPlateColor{0.30f, 0.72f, 0.36f, 1.0f};

    eng::WeakRef<StorageService> storageService;  // StorageService::Instance() when empty
    eng::WeakRef<UIService> uiService;            // the scene's screen switcher
    eng::WeakRef<LevelManager> levelManager;      // LevelManager::Instance() when empty

    // [SECTION] Opening
    // The label shows the level `type` will load; play loads by type.
    void Display(LoadLevelType type, std::function<void()> action);
    // Play loads `levelNumber` (the level-number load).
    void Display(int levelNumber, std::function<void()> action);
    // Shows the screen (load mode) and refreshes it.
    void LoadUI();
    // The label reads "ENDLESS MODE" until the screen is hidden.
    void DisplayEndlessMode();
    // Label, both counts with their markers, both price labels.
    void Refresh();

    // [SECTION] The screen's controls
    void OnClickFreeRevivePurchase();
    void OnClickStartCoinPurchase();
    void OnClickPlay();
    void OnClickClose();  // hides the screen; the fields stay until the next Display

    // The day a type-based load would play: 1 for FirstLevel (the label's number),
    // the stored LevelNumber for currentLevel, for nextLevel the one after it when
    // that is open (the level manager stays on the last level otherwise).
    static int LevelFor(LoadLevelType type);
    static std::string FormatPrice(int price);
    // The scene's backpack, inactive ones included; nullptr when the scene has none.
    static BackpackUI* Find(eng::Engine& engine);

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void SetUp();
    LevelManager* Manager();
    StorageData* Entry(StorageCommonKeyType key);
    // One more of `key` for `cost` gems, or the get-more-gems dialog when short.
    void Purchase(int cost, StorageCommonKeyType key, int amount);
    void ShowCount(StorageCommonKeyType key, eng::Text* text, eng::Object* warning);
};

// Builds the backpack screen (hidden) under the scene's canvas and registers it with
// the scene's UIService as the BackPack screen.
BackpackUI& BuildBackpackScreen(eng::Engine& engine, const SceneUI& ui);
