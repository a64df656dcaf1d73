/*
 * Starts the level scene with a fixed stress load and keeps its horde at full strength.
 * StartStressLevel writes the level choice to storage, hooks the scene load to swap in the stress
 * waves and add a StressHorde, then loads the scene at once. From then on StressHorde::Update
 * works alone, renewing the hero's armor and replacing missing enemies.
 */
#include "app/stress_window.h"

#include <stdexcept>

#include "app/game_app.h"
#include "enemies/enemy_spawner.h"
#include "levels/level_data.h"
#include "levels/level_loader.h"
#include "persistence/storage_service.h"
#include "platform/core/design_data.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/render/visual.h"
#include "run/state_manager.h"
#include "sim/stress.h"

namespace app {

void StressHorde::Update() {
    eng::Engine& e = engine();
    // Set again on each update, before the once-a-second gate, so that a recalculated armor value
    // does not last.
    if (StateManager* state = StateManager::Instance()) state->Armor.finalValue = 1.0e9f;
    const double now = e.time().unscaledTime;
    if (now < nextTopUp_) return;
    // Counts unscaled time, so a changed time scale does not alter the pace. It starts at 0, so
    // the first update fills the map; without a spawner the next try comes a second later.
    nextTopUp_ = now + 1.0;
    EnemySpawner* spawner = e.FindObjectOfType<EnemySpawner>();
    if (!spawner) return;
    const float radius = spawner->spawnRadius;
    // The count is taken once: with 300 wanted and 280 present, 20 are spawned. A surplus gives a
    // negative number and spawns nothing.
    for (int missing = enemies - static_cast<int>(eng::Visual::CountIn(e, eng::VisualShape::Enemy)); missing > 0;
         --missing) {
        // Spread over the map rather than on one ring.
        spawner->spawnRadius = eng::Random::Range(6.0f, 26.0f);
        spawner->SpawnEnemy();
    }
    // The spawner's own radius is put back, since the loop overwrote it for each spawn.
    spawner->spawnRadius = radius;
}

void StartStressLevel(eng::Engine& engine, int enemies) {
    StorageService* storage = StorageService::Instance();
    StorageData* number = storage ? storage->GetData(StorageCommonKeyType::LevelNumber) : nullptr;
    StorageData* endless = storage ? storage->GetData(StorageCommonKeyType::EndlessMode) : nullptr;
    // Both entries are checked before either is written, so a failure leaves the level choice as
    // it was.
    if (!number || !endless) throw std::runtime_error("--stress: the start-up scene has no stored level choice");
    StorageService::WriteGroup([&] {
        number->Write(1);
        endless->Write(false);
    });
    const eng::DataFile file = eng::DataFile::Parse(sim::StressLevelText(), "the stress level");
    const std::vector<Wave> waves = LevelDataFiles::ReadWaves(file.root().Field("waves"), false);
    // The run reads its wave table at its start, in the frame after the load.
    bool hasRun = false;
    // `hasRun` is held by reference, which works because LoadSceneNow runs the listener while this
    // function is still active.
    engine.sceneLoaded.AddListener(&engine, [&engine, &hasRun, waves, enemies](int index) {
        if (index != kLevelScene) return;
        StateManager* state = StateManager::Instance();
        if (!state) return;
        hasRun = true;
        state->Waves = waves;
        state->LevelProgressGainInPercent = 0.0f;
        if (LevelLoader* loader = LevelLoader::Instance()) loader->SetEnemies({{"walker", 1.0f}}, "");
        engine.CreateObject("StressHorde").AddComponent<StressHorde>().enemies = enemies;
    }, "stress");
    engine.LoadSceneNow(kLevelScene);
    engine.sceneLoaded.RemoveListener(&engine, "stress");
    if (!hasRun) throw std::runtime_error("--stress: the level scene has no run (StateManager)");
}

}  // namespace app
