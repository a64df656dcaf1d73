#pragma once
// The composition root: registers the game's scenes and systems with an engine.
#include <future>

#include "audio/sound_table.h"
#include "levels/scene_index.h"
#include "platform/core/engine.h"

namespace app {

// The sound table from the design data, synthesised on a worker thread from now on:
// its clips take tens of milliseconds, which the start-up scene need not wait for
// unless it is built first. A bad table is thrown by get().
std::shared_future<SoundTable> PrepareSoundTable();

// Registers the three scenes by build index (0 start-up, 1 menu, 2 level). `sounds`:
// the table PrepareSoundTable began (none: the start-up scene loads it itself).
void RegisterScenes(eng::Engine& engine, std::shared_future<SoundTable> sounds = {});

// Adds the advertising facility with the provider the settings ask for. Without a
// window (`headless`) a shown ad closes itself after its countdown.
void RegisterAdvertising(eng::Engine& engine, bool headless);

// Tells the version at start-up (LoadMenu opens the menu).
class Boot : public eng::Behaviour {
public:
    void Start() override;
};

}  // namespace app
