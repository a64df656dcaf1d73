#include "app/game_app.h"

#include "app/level_scene.h"
#include "app/reward_screens.h"

#include <memory>

#include "audio/sound_player.h"
#include "audio/sound_table.h"
#include "levels/level_data.h"
#include "levels/level_manager.h"
#include "levels/menu_screen.h"
#include "levels/scene_index.h"
#include "platform/ads/ad_panel.h"
#include "persistence/storage_service.h"
#include "platform/ads/advertising.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/core/startup_clock.h"
#include "platform/net/http_client.h"
#include "platform/notifications/notification_service.h"
#include "platform/physics/physics_world.h"
#include "platform/presentation/animator.h"
#include "player/player_controller.h"
#include "platform/ui/ui_system.h"
#include "run/resume_manager.h"
#include "run/saved_game_service.h"
#include "services/ad_events.h"
#include "services/app_lovin_manager.h"
#include "services/internet_utils.h"
#include "services/os_notification.h"
#include "services/time_manager.h"
#include "shop/hero_outfit.h"
#include "shop/outfit_catalogue.h"
#include "shop/shop_screen.h"
#include "ui/notification_permission_dialog.h"
#include "ui/scene_ui.h"
#include "ui/settings_screen.h"
#include "ui/toast_system.h"
#include "upgrades/upgrade_data_files.h"
#include "upgrades/upgrade_manager.h"

namespace app {

void Boot::Start() { eng::Log::Infof("Tarnwick {} started", TARNWICK_VERSION); }

namespace {

// The sound service lives for the whole process; a broken sound table leaves the
// game without sound rather than without a start.
void SpawnSoundService(eng::Engine& e, const std::shared_future<SoundTable>& sounds) {
    try {
        if (sounds.valid()) sounds.get().Spawn(e);
        else SoundTable::Load().Spawn(e);
    } catch (const std::exception& ex) {
        eng::Log::Errorf("Sound table: {}; the game goes on without sound", ex.what());
    }
}

void AddSoundPlayer(eng::Engine& e, bool isMenu) {
    e.CreateObject("SoundPlayer").AddComponent<SoundPlayer>().isMenu = isMenu;
}

}  // namespace

std::shared_future<SoundTable> PrepareSoundTable() {
    // The path is read here: settings are not read off the main thread.
    return std::async(std::launch::async, [path = eng::SoundBank::DefaultPath()] {
               eng::StartupClock::Scope t("sound table");
               return SoundTable::Load(path);
           })
        .share();
}

void RegisterScenes(eng::Engine& engine, std::shared_future<SoundTable> sounds) {
    // Systems first, so that none is added while the engine walks its systems.
    eng::PhysicsWorld::Of(engine);
    eng::AudioSystem::Of(engine);  // the one main installed, or a silent one
    eng::HttpClient::Of(engine);
    // A notification that falls due while the game runs is also told as a toast.
    eng::DesktopNotifications::Of(engine).onNotificationShown.AddListener(
        &engine, [](const eng::ScheduledNotification& s) {
            ToastSystem::PushToCurrentScene(s.notification.title + "\n" + s.notification.text);
        });
    InstallNotificationPermissionDialog(engine);
    // The levels and maps are checked now: a bad data file stops the start, not a level.
    auto levels = std::make_shared<const LevelSceneContent>(LevelDataFiles::Load());
    // So are the permanent upgrades and the outfits.
    auto upgrades = std::make_shared<const std::vector<UpgradeDataObject>>(UpgradeDataFiles::LoadUpgrades());
    auto outfits = std::make_shared<const OutfitCatalogue>(OutfitCatalogue::Load());
    engine.RegisterScene(kStartupScene, "Startup", [levels, upgrades, sounds](eng::Engine& e) {
        // Long-lived services first: they survive every scene change.
        StorageService::Create(e);
        AppLovinManager::Create(e);
        eng::AdPanel::Create(e);
        SpawnSoundService(e, sounds);
        InternetUtils::Create(e);
        LevelManager::Create(e, levels->levels.initialLevelStates);
        UpgradeManager::Create(e, *upgrades);
        SavedGameService::Create(e);
        e.CreateObject("Boot").AddComponent<Boot>();
        e.CreateObject("LoadMenu").AddComponent<LoadMenu>();
    });
    eng::InstallUI(engine);
    // The menu and level scenes are filled by their subsystems as they are built.
    auto rewards = std::make_shared<const RewardScreensContent>(RewardScreensContent::Load());
    engine.RegisterScene(kMenuScene, "Menu", [rewards, upgrades, outfits, levels](eng::Engine& e) {
        SceneUI ui = BuildSceneUI(e);
        BuildMenuScreen(e, ui);
        // The outfit shop with the upgrades, the gifts, the daily gems and the gem dialog.
        BuildShopScreen(e, ui, *outfits, *upgrades);
        AddRewardScreens(e, ui, *rewards);
        BuildSettingsScreen(e, ui);  // the menu's SettingsButton opens it
        std::vector<int> waves;
        for (const Levels& l : levels->levels.levels) waves.push_back(static_cast<int>(l.waves.size()));
        BuildResumeSavedGameDialog(e, ui, std::move(waves));  // over the menu's screens
        e.CreateObject("AdEvents").AddComponent<AdEvents>();
        AddSoundPlayer(e, true);
        e.CreateObject("TimeManager").AddComponent<TimeManager>();
        e.CreateObject("OSNotification").AddComponent<OSNotification>();
    });
    // The run's values are checked now: a bad data file stops the start, not a level.
    engine.RegisterScene(kLevelScene, "Level",
                         [tuning = RunTuning::Load(), hud = LevelHudData::Load(), levels, outfits](eng::Engine& e) {
                             BuildLevelScene(e, tuning, hud, *levels);
                             // The hero wears what the shop says is worn.
                             if (auto* hero = e.FindObjectOfType<PlayerController>(/*includeInactive=*/true))
                                 if (eng::Animator* body = hero->myAnimator.get())
                                     DressHero(e, body->gameObject(), *outfits);
                         });
}

void RegisterAdvertising(eng::Engine& engine, bool headless) {
    engine.AddSystem<eng::Advertising>(engine, eng::Advertising::CreateProvider(eng::Settings::Global(), headless));
}

}  // namespace app
