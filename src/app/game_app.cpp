#include "app/game_app.h"

#include "enemies/object_pool.h"
#include "platform/ads/ad_panel.h"
#include "persistence/storage_service.h"
#include "platform/ads/advertising.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/ui_system.h"
#include "services/ad_events.h"
#include "services/app_lovin_manager.h"
#include "ui/scene_ui.h"

namespace app {

void Boot::Start() {
    eng::Log::Infof("Tarnwick {} started", TARNWICK_VERSION);
    engine().LoadScene(kMenuScene);
}

void RegisterScenes(eng::Engine& engine) {
    // Systems first, so that none is added while the engine walks its systems.
    eng::PhysicsWorld::Of(engine);
    engine.RegisterScene(kStartupScene, "Startup", [](eng::Engine& e) {
        // Long-lived services first: they survive every scene change.
        StorageService::Create(e);
        AppLovinManager::Create(e);
        eng::AdPanel::Create(e);
        e.CreateObject("Boot").AddComponent<Boot>();
    });
    eng::InstallUI(engine);
    // The menu and level scenes are filled by their subsystems as they are built.
    engine.RegisterScene(kMenuScene, "Menu", [](eng::Engine& e) {
        BuildSceneUI(e);
        e.CreateObject("AdEvents").AddComponent<AdEvents>();
    });
    engine.RegisterScene(kLevelScene, "Level", [](eng::Engine& e) {
        BuildSceneUI(e);
        e.CreateObject("AdEvents").AddComponent<AdEvents>();
        // Registrations are added by the subsystems whose objects are pooled.
        e.CreateObject("ObjectPool").AddComponent<ObjectPool>();
    });
}

void RegisterAdvertising(eng::Engine& engine, bool headless) {
    engine.AddSystem<eng::Advertising>(engine, eng::Advertising::CreateProvider(eng::Settings::Global(), headless));
}

}  // namespace app
