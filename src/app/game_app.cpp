#include "app/game_app.h"

#include "platform/core/log.h"

namespace app {

void Boot::Start() {
    eng::Log::Infof("Tarnwick {} started", TARNWICK_VERSION);
    engine().LoadScene(kMenuScene);
}

void RegisterScenes(eng::Engine& engine) {
    engine.RegisterScene(kStartupScene, "Startup", [](eng::Engine& e) { e.CreateObject("Boot").AddComponent<Boot>(); });
    // The menu and level scenes are filled by their subsystems as they are built.
    engine.RegisterScene(kMenuScene, "Menu", [](eng::Engine&) {});
    engine.RegisterScene(kLevelScene, "Level", [](eng::Engine&) {});
}

}  // namespace app
