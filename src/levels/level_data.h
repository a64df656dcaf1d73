#pragma once
// Reading the level and map design data: data/levels.json (the 31 daily levels, the
// endless level and the first launch's level states) and data/maps.json (the maps
// of the level scene, in index order). Every field is required unless marked
// optional; a bad file throws eng::DesignDataError naming the file, the entry and the field.
//
// levels.json:
//   { "initialLevelStates": [2, 0, ...],            // LevelState numbers, not empty
//     "levels": [ <level>, ... ],                   // exactly 31: entry n-1 is level n
//     "endlessLevel": <level> }
//   <level> = { "id": "day01", "mapId": 0, "boss": "<boss id>",   // boss: "" only for endless
//               "enemyRegistry": [ {"enemy": "<kind id>", "chance": 60,            // not empty
//                                   "group": 8, "formation": "side"|"ring"}, ... ], // both optional: 1, "side"
//               "waves": [ {"Time": 45, "SpawnRate": 1.2}, ... ],  // not empty; SpawnRate > 0; Time >= 1, 0 allowed for a daily level's last (boss) wave
//               "HP": 100, "Shield": 30, "CurrentLevel": 1,
//               "LevelProgressGainInPercent": 20, "LevelProgressDifficulty": 1,
//               "RewardGemAmounts": 5 }
// maps.json:
//   { "maps": [ { "id", "name", "width", "depth", "wallHeight", "wallThickness",
//                 "groundColor", "wallColor", "sky", "ambient", "sunColor": "#rrggbb",
//                 "sunIntensity", "playerStart": [x, y, z], "zone": [x, y, z],
//                 "obstacles": [<piece>], "props": [<piece>] }, ... ] }
//   <piece> = { "name", "shape": "Box"|"Cylinder"|"Sphere"|"Cone"|"Capsule",
//               "position": [x, y, z], "size": [x, y, z], "rotationY" (optional, 0),
//               "color": "#rrggbb", "solid" (optional, props only, false) }
#include <functional>
#include <string>
#include <vector>

#include "levels/level_map.h"
#include "levels/level_state.h"
#include "levels/levels.h"
#include "platform/core/design_data.h"  // eng::DesignDataError

struct LevelContent {
    std::vector<Levels> levels;  // the daily levels: entry n-1 is level n
    Levels endlessLevel;
    std::vector<LevelState> initialLevelStates;
};

// Everything the level scene and the level manager need, read and cross-checked once.
struct LevelSceneContent {
    LevelContent levels;
    std::vector<LevelMap> maps;
};

// Does the piece's footprint on the ground come within `radius` of p? Round shapes
// are circles, boxes turned rectangles.
bool FootprintNear(const MapPiece& piece, eng::Vector3 p, float radius);

class LevelDataFiles {
public:
    static constexpr int kDailyLevels = 31;
    static constexpr int kEndlessMap = 3;  // the endless run starts on this map index

    static std::string LevelsPath();  // <assets>/levels.json
    static std::string MapsPath();    // <assets>/maps.json

    // A level entry's "waves": not empty; each {"Time", "SpawnRate"} with SpawnRate
    // above 0 and Time at least 1, but for a daily level's last wave (the boss wave,
    // not counted down), which may be 0. The one rule for levels.json and for the
    // level runner's --level-file.
    static std::vector<Wave> ReadWaves(const eng::DataNode& waves, bool endless);
    // One entry of an enemyRegistry: {"enemy", "chance", "group" (optional, 1 to 64,
    // 1), "formation" (optional, "side" or "ring", "side")}. Shared with --level-file.
    static EnemyReg ReadEnemyKind(const eng::DataNode& entry);

    static LevelContent LoadLevels(const std::string& path = LevelsPath());
    static std::vector<LevelMap> LoadMaps(const std::string& path = MapsPath());

    // Both files, checked against each other (every mapId names a map; map 3 exists
    // for the endless run). Throws eng::DesignDataError naming the levels file, the entry
    // and the field.
    static LevelSceneContent Load(const std::string& levelsPath = LevelsPath(),
                                  const std::string& mapsPath = MapsPath());

    // Checks every enemy kind and boss a level names against the enemies' data:
    // `isEnemyKind(id)` / `isBoss(id)` answer whether the id exists there. Throws
    // DesignDataError naming `levelsPath`, the entry and the field.
    static void CheckEnemies(const LevelContent& content, const std::function<bool(const std::string&)>& isEnemyKind,
                             const std::function<bool(const std::string&)>& isBoss,
                             const std::string& levelsPath = LevelsPath());

    // Checks every level's starting HP and Shield against the run's maxima
    // (data/run.json), so no level starts above what the run allows.
    static void CheckStartingVitals(const LevelContent& content, float maxHP, float maxShield,
                                    const std::string& levelsPath = LevelsPath());
};
