/*
 * Chooses a level definition and spreads it over the scene: the map is shown, the run gets its
 * waves and starting values, the spawner its enemies and boss, and the hero is put at the map's
 * start. Awake starts this for the stored level, and loadRandomMap later repeats just the map and
 * hero part. Both paths call ShowMap before PlaceHero, because the hero's position is read from
 * the map that currentMap_ points to. A daily level destroys the maps it does not use, while an
 * endless run only deactivates them so that they can return.
 */
#include "levels/level_loader.h"

#include <algorithm>

#include "enemies/enemy_spawner.h"
#include "levels/level_data.h"
#include "levels/level_manager.h"
#include "levels/level_map_builder.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/template_registry.h"
#include "platform/physics/rigidbody.h"
#include "player/player_controller.h"
#include "run/game_event_log.h"
#include "run/state_manager.h"

LevelLoader& LevelLoader::Create(eng::Engine& engine, const LevelSceneContent& content) {
    std::vector<eng::WeakRef<eng::Object>> built;
    // Built in content order, so that a definition's mapId can be used directly as an index into
    // maps.
    for (const LevelMap& map : content.maps) built.emplace_back(&BuildLevelMap(engine, map));
    auto& loader = engine.CreateObject("LevelLoader").AddComponent<LevelLoader>();
    loader.levels = content.levels.levels;
    loader.endlessLevel = content.levels.endlessLevel;
    loader.maps = std::move(built);
    return loader;
}

void LevelLoader::Awake() {
    // A loader that fails to claim the instance stops here, before it could register as the run's
    // neighbour or load a second level over the first.
    if (!ClaimInstance(this)) return;
    RunNeighbour<RunLevelLoader>::Register(*this);
    LoadStoredLevel();
}

void LevelLoader::LoadStoredLevel() {
    if (!stateManager.get()) stateManager = StateManager::Instance();
    if (!enemySpawner.get()) enemySpawner = engine().FindObjectOfType<EnemySpawner>();
    const StateManager* run = stateManager.get();
    const bool endless = run && run->endlessMode;

    int n = LevelManager::StoredLevelNumber();
    if (endless) {
        // The number is kept unchecked in an endless run, as it selects no definition there and is
        // only reported.
        levelNumber_ = n;
        LoadLevel(endlessLevel);
        return;
    }
    // Must come before the clamp below, which is undefined when its upper bound, here 0, is less
    // than 1.
    if (levels.empty()) {
        eng::Log::Error("LevelLoader: the scene has no level definitions; nothing is loaded");
        return;
    }
    // The stored number comes from outside this scene: it is checked, never trusted.
    const int count = static_cast<int>(levels.size());
    if (n < 1 || n > count) {
        // With 31 levels, a stored 35 becomes 31 and a stored 0 becomes 1. levelNumber_ then takes
        // the corrected number, so the log event names the level really played.
        const int used = std::clamp(n, 1, count);
        eng::Log::Errorf("LevelLoader: there is no level {} (levels 1 to {}); level {} is played", n, count, used);
        n = used;
    }
    levelNumber_ = n;
    LoadLevel(levels[static_cast<size_t>(n - 1)]);
}

void LevelLoader::LoadLevel(const Levels& definition) {
    StateManager* run = stateManager.get();
    const bool endless = run && run->endlessMode;
    const int m = endless ? LevelDataFiles::kEndlessMap : definition.mapId;
    // A copy, so a later SetEnemies changes what currentDefinition reports without touching the
    // entry in levels.
    current_ = definition;
    ShowMap(m, /*keepOthers=*/endless);

    if (run) {
        run->Waves = definition.waves;
        run->HP = definition.HP;
        run->Shield = definition.Shield;
        run->CurrentLevel = definition.CurrentLevel;
        run->LevelProgressGainInPercent = definition.LevelProgressGainInPercent;
        run->LevelProgressDifficulty = definition.LevelProgressDifficulty;
        run->RewardGemAmounts = definition.RewardGemAmounts;
    } else {
        eng::Log::Error("LevelLoader: the scene has no run (StateManager); the waves go nowhere");
    }

    SetEnemies(definition.enemyRegistry, definition.boss);
    PlaceHero();
    GameEventLog::Emit("level_loaded", {{"level", levelNumber_}, {"map", m}, {"endless", endless}});
}

void LevelLoader::SetEnemies(std::vector<EnemyReg> registry, const std::string& boss) {
    if (current_) {
        // Copied here before the registry is moved into the spawner below; the other way round,
        // current_ would get a moved-from list.
        current_->enemyRegistry = registry;
        current_->boss = boss;
    }
    EnemySpawner* spawner = enemySpawner.get();
    if (!spawner) {
        eng::Log::Warning("LevelLoader: the scene has no enemy spawner; the level's enemies and boss go nowhere");
        return;
    }
    spawner->enemyRegistry = std::move(registry);
    // Cleared first, so that an empty or unknown boss id cannot leave the previous level's boss in
    // the spawner.
    spawner->bossEnemy = {};
    if (boss.empty()) return;
    const eng::Template* found = findBossTemplate ? findBossTemplate(boss) : eng::TemplateRegistry::Global().Find(boss);
    if (found)
        spawner->bossEnemy = *found;
    else
        eng::Log::Errorf("LevelLoader: level \"{}\" names the boss \"{}\", which has no template",
                         current_ ? current_->id : std::string(), boss);
}

void LevelLoader::loadRandomMap() {
    // Only maps still in the scene can be shown (a daily level removed the others).
    std::vector<int> live;
    for (size_t i = 0; i < maps.size(); ++i)
        if (maps[i].get()) live.push_back(static_cast<int>(i));
    if (live.empty()) return;
    // The draw picks a position in live, which then gives the map's index: with maps 0, 2 and 3
    // left, a draw of 1 shows map 2. The current map takes part, so it may come up again.
    const int k = live[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(live.size())))];
    ShowMap(k, /*keepOthers=*/true);
    // The hero could stand inside an obstacle of the new map: every map starts it clear.
    PlaceHero();
    GameEventLog::Emit("map_changed", {{"map", k}});
}

eng::Vector3 LevelLoader::PlayerStart() const {
    if (currentMap_ < 0 || currentMap_ >= static_cast<int>(maps.size())) return {};
    const eng::Object* map = maps[static_cast<size_t>(currentMap_)].get();
    const LevelMapRoot* root = map ? map->GetComponent<LevelMapRoot>() : nullptr;
    return root ? root->playerStart : eng::Vector3{};
}

void LevelLoader::ShowMap(int index, bool keepOthers) {
    // On failure the maps stay as they are, and the -1 makes PlaceHero leave the hero where it is.
    if (index < 0 || index >= static_cast<int>(maps.size()) || !maps[static_cast<size_t>(index)].get()) {
        eng::Log::Errorf("LevelLoader: there is no map {} (the scene has {}); no map is shown", index, maps.size());
        currentMap_ = -1;
        return;
    }
    currentMap_ = index;
    for (size_t i = 0; i < maps.size(); ++i) {
        eng::Object* map = maps[i].get();
        if (!map || static_cast<int>(i) == index) continue;
        if (keepOthers)
            map->SetActive(false);
        else if (!map->isPendingRemoval())
            engine().Destroy(*map);
    }
    // Comes last, so in an endless run the old map is switched off before the new one is switched
    // on.
    maps[static_cast<size_t>(index)].get()->SetActive(true);
}

void LevelLoader::PlaceHero() const {
    PlayerController* controller = PlayerController::Instance();
    eng::Object* hero = controller ? &controller->gameObject() : engine().FindWithTag("Player");
    // Without a map PlayerStart would answer the origin, so the hero is not moved at all.
    if (!hero || currentMap_ < 0) return;
    hero->transform().SetPosition(PlayerStart());
    // The old velocity is dropped, or the hero would carry its motion over into the new place.
    if (auto* body = hero->GetComponent<eng::Rigidbody>()) body->SetVelocity({});
}
