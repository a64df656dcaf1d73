#pragma once
// The composition root: registers the game's scenes and systems with an engine.
#include "levels/scene_index.h"
#include "platform/core/engine.h"

namespace app {

// Registers the three scenes by build index (0 start-up, 1 menu, 2 level).
void RegisterScenes(eng::Engine& engine);

// Adds the advertising facility with the provider the settings ask for. Without a
// window (`headless`) a shown ad closes itself after its countdown.
void RegisterAdvertising(eng::Engine& engine, bool headless);

// Tells the version at start-up (LoadMenu opens the menu).
class Boot : public eng::Behaviour {
public:
    void Start() override;
};

}  // namespace app
