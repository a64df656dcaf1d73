#pragma once
// The level scene's loader: when it is created (the scene builds it after the run
// and the spawner, so their starts come after it) it picks the definition of the
// stored "LevelNumber" (or the endless level when the run is endless), shows its
// map, places the hero at the map's start and hands the waves and the run's
// starting values to the run and the enemy kinds and the boss to the spawner. In an
// endless run it changes map at random every wave (loadRandomMap). One per level
// scene (LevelLoader::Instance()).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "levels/levels.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/single_instance.h"
#include "platform/core/vector3.h"
#include "platform/core/weak_ref.h"
#include "run/run_neighbours.h"

class EnemySpawner;
class StateManager;
struct LevelSceneContent;

class LevelLoader : public eng::Behaviour, public RunLevelLoader, public eng::SingleInstance<LevelLoader> {
public:
    // Entry n - 1 is level n.
    std::vector<Levels> levels;
    // Every map root of the scene in index order (each carries a LevelMapRoot).
    std::vector<eng::WeakRef<eng::Object>> maps;
    Levels endlessLevel;
    // Looked up in the scene when unset.
    eng::WeakRef<StateManager> stateManager;
    eng::WeakRef<EnemySpawner> enemySpawner;
    // The boss template of a boss id, or nullptr when there is none (the scene
    // builder points it at the enemies' templates).
    std::function<const eng::Template*(const std::string& bossId)> findBossTemplate;

    // Builds every map of `content` (in index order) and the loader that holds them
    // and the level definitions, in the current scene build. Call before the run's
    // object is made, so that the loader's start comes first.
    static LevelLoader& Create(eng::Engine& engine, const LevelSceneContent& content);

    // Claims the instance and loads the stored level (LoadStoredLevel).
    void Awake() override;

    // The definition of the stored "LevelNumber" (a number outside the levels is
    // logged and the nearest level played), or the endless level in an endless run.
    void LoadStoredLevel();
    // Shows the definition's map (map 3 in an endless run) and hands its values on.
    void LoadLevel(const Levels& definition);
    // A uniformly chosen map becomes the only active one; the hero goes to its start.
    void loadRandomMap() override;
    // Replaces the enemy kinds and the boss handed to the spawner (the level runner's
    // level file); an empty boss id leaves the spawner without a boss.
    void SetEnemies(std::vector<EnemyReg> registry, const std::string& boss);

    // The level number being played (0 before the load).
    int levelNumber() const { return levelNumber_; }
    // The map shown now, -1 before the first.
    int currentMap() const { return currentMap_; }
    // The definition handed on, or nullptr before the load.
    const Levels* currentDefinition() const { return current_ ? &*current_ : nullptr; }
    // The hero's start on the map shown now (origin when there is none).
    eng::Vector3 PlayerStart() const;

private:
    void ShowMap(int index, bool keepOthers);
    void PlaceHero() const;

    int levelNumber_ = 0;
    int currentMap_ = -1;
    std::optional<Levels> current_;
};
