#include "app/level_scene.h"

#include "audio/sound_player.h"
#include "enemies/enemy_scene.h"
#include "enemies/object_pool.h"
#include "levels/backpack_ui.h"
#include "levels/level_loader.h"
#include "platform/core/object.h"
#include "player/gun_content.h"
#include "player/player_controller.h"
#include "player/player_scene.h"
#include "run/state_manager.h"
#include "services/ad_events.h"
#include "services/time_manager.h"
#include "shop/currency_ui.h"
#include "shop/gun_shop_screen.h"
#include "ui/scene_ui.h"
#include "ui/settings_screen.h"

namespace app {

void BuildLevelScene(eng::Engine& e, const RunTuning& tuning, const LevelHudData& hud,
                     const LevelSceneContent& levels) {
    const SceneUI ui = BuildSceneUI(e);
    e.CreateObject("AdEvents").AddComponent<AdEvents>();
    // Registrations are added by the subsystems whose objects are pooled.
    ObjectPool& pool = e.CreateObject("ObjectPool").AddComponent<ObjectPool>();
    e.CreateObject("SoundPlayer").AddComponent<SoundPlayer>().isMenu = false;
    e.CreateObject("TimeManager").AddComponent<TimeManager>();
    // Enemies: pool registrations, the spawner and the floating damage numbers.
    EnemyScene::AddToLevelScene(e, pool, ui.canvas);
    // The run: its fields are set before its Awake, as a scene sets them.
    tuning.ApplyTo(e.CreateObject("StateManager").AddComponent<StateManager>());
    // The hero, his guns, the camera rig and the joystick.
    BuildPlayer(e, pool, GunContent::Shared()).hero->colliderRadius = tuning.PickupRadius;
    // The maps and the loader, after the run and the hero: the loader's creation reads
    // whether the run is endless, hands it the level's waves before the run starts and
    // puts the hero at the map's start.
    LevelLoader::Create(e, levels);
    // The HUD after the run: its start shows the values the run's start has set
    // (the bars' maxima, a resumed run's coins and wave).
    BuildLevelHud(e, ui, hud);
    // The gun shop fills the between-waves screen: a card for every gun of the game.
    if (eng::Transform* content = ui.canvas->transform().Find("PerksShopScreen/PerksShopContent"))
        BuildGunShop(e, content->gameObject(), GunContent::Shared().Registry());
    // Over the pause screen, whose SettingsButton opens it.
    BuildSettingsScreen(e, ui);
    // Restart from the win and lose screens opens the backpack over them.
    BuildBackpackScreen(e, ui);
    CurrencyUI::Create(e);
}

}  // namespace app
