#pragma once
// The level scene as the game builds it (app::BuildLevelScene: HUD, run, hero, guns,
// gun shop) but with no level content: no map, no waves, no spawning; a test sends
// its own enemies and waves.
#include <string>

#include "app/level_scene.h"
#include "levels/level_data.h"
#include "levels/scene_index.h"
#include "platform/core/engine.h"
#include "run/run_tuning.h"
#include "ui/level_hud.h"

namespace testing_support {

inline void RegisterEmptyLevelScene(eng::Engine& engine) {
    engine.RegisterScene(kLevelScene, "Level", [tuning = RunTuning::Load(), hud = LevelHudData::Load()](eng::Engine& e) {
        app::BuildLevelScene(e, tuning, hud, LevelSceneContent{});
    });
}

// How often `event` stands in a captured game event log (one JSON object a line).
inline int CountEvents(const std::string& log, const std::string& event) {
    const std::string quoted = "\"" + event + "\"";
    int n = 0;
    for (size_t p = log.find(quoted); p != std::string::npos; p = log.find(quoted, p + 1)) ++n;
    return n;
}

}  // namespace testing_support
