#include "app/level_scene.h"

#include "audio/sound_player.h"
#include "enemies/object_pool.h"
#include "levels/level_loader.h"
#include "platform/core/object.h"
#include "run/state_manager.h"
#include "services/ad_events.h"
#include "services/time_manager.h"
#include "ui/scene_ui.h"

namespace app {

void BuildLevelScene(eng::Engine& e, const RunTuning& tuning, const LevelHudData& hud,
                     const LevelSceneContent& levels) {
    const SceneUI ui = BuildSceneUI(e);
    e.CreateObject("AdEvents").AddComponent<AdEvents>();
    // Registrations are added by the subsystems whose objects are pooled.
    e.CreateObject("ObjectPool").AddComponent<ObjectPool>();
    e.CreateObject("SoundPlayer").AddComponent<SoundPlayer>().isMenu = false;
    e.CreateObject("TimeManager").AddComponent<TimeManager>();
    // The HUD before the run, so it hears the run's first events.
    BuildLevelHud(e, ui, hud);
    // The run: its fields are set before its Awake, as a scene sets them.
    tuning.ApplyTo(e.CreateObject("StateManager").AddComponent<StateManager>());
    // The maps and the loader, after the run: the loader's creation reads whether the
    // run is endless and hands it the level's waves before the run starts.
    LevelLoader::Create(e, levels);
}

}  // namespace app
