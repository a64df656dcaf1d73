#pragma once
// The real level scene (app::BuildLevelScene: HUD, run, hero, guns, gun shop) with no
// level content, over the HUD fixture's storage, UI, scripted ads and captured event
// log, with physics and the saved-run service of the start-up scene. The level
// manager is a stand-in that only answers the resume request. Each Launch loads the
// scene anew on the same store, as a relaunch of the game would find it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "levels/level_data.h"
#include "levels/level_loader.h"
#include "levels/scene_index.h"
#include "persistence/storage_fixture.h"
#include "persistence/string_extensions.h"
#include "platform/ads/advertising.h"
#include "platform/ads/desktop_ad_provider.h"
#include "platform/core/object.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "player/gun_manager.h"
#include "player/player_controller.h"
#include "run/game_event_log.h"
#include "run/run_neighbours.h"
#include "run/run_tuning.h"
#include "run/saved_game_service.h"
#include "run/state_manager.h"
#include "services/app_lovin_manager.h"
#include "ui/level_hud.h"
#include "ui/toast.h"
#include "ui/toast_item.h"
#include "ui/toast_system.h"
#include "ui/ui_manager.h"
#include "support/level_scene_support.h"
#include "ui/level_hud_fixture.h"

namespace testing_support {

// The level manager's side the run asks about.
struct LevelManagerStandIn : RunLevelManager {
    bool saved = false;
    void CompleteLevel() override {}
    bool isSavedGame() const override { return saved; }
    void SetSavedGame(bool v) override { saved = v; }
};

class LevelSceneTest : public LevelHudTest {
protected:
    LevelSceneTest() {
        eng::PhysicsWorld::Of(E());
        SavedGameService::Create(E());
        levelsToken_ = RunNeighbour<RunLevelManager>::RegisterPlain(levels);
        RegisterEmptyLevelScene(E());
    }
    ~LevelSceneTest() override {
        engine.reset();
    }

    // The ad manager with the rewarded entry, kept across scene loads.
    void StartAds() {
        LevelHudTest::StartAds();
        E().DontDestroyOnLoad(AppLovinManager::Instance()->gameObject());
    }

    // Loads the level scene with `waves` (as the level loader hands them over before
    // the run starts) and plays its first frame.
    StateManager& Launch(std::vector<Wave> waves, const std::function<void(StateManager&)>& tweak = {}) {
        E().LoadSceneNow(kLevelScene);
        run = StateManager::Instance();
        EXPECT_NE(run, nullptr);
        run->Waves = std::move(waves);
        if (tweak) tweak(*run);
        Frame();
        guns = GunManager::Instance();
        return *run;
    }
    // Frames until the first wave's end opens the between-waves screen.
    void ToTheShop() {
        ASSERT_TRUE(Until([&] { return Shown("GunShop"); }, 120.0)) << "the between-waves screen never opened";
    }

    // The text of an element by a path whose first part is an active object's name
    // ("GunCard_SMG/GunPriceText").
    std::string TextAt(const std::string& path) const {
        eng::Object* o = Under(path);
        eng::Text* t = o ? o->GetComponent<eng::Text>() : nullptr;
        return t ? t->text : "<no text " + path + ">";
    }
    bool ShownAt(const std::string& path) const {
        eng::Object* o = Under(path);
        return o && o->activeInHierarchy();
    }
    eng::Object* Under(const std::string& path) const {
        const size_t slash = path.find('/');
        eng::Object* root = engine->Find(path.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        eng::Transform* t = root->transform().Find(path.substr(slash + 1));
        return t ? &t->gameObject() : nullptr;
    }

    std::string Stored(StorageCommonKeyType key) { return StorageService::Instance()->GetData(key)->Read(); }
    std::string Stored(std::string_view key) { return StorageService::Instance()->GetData(key)->Read(); }

    GunManager* guns = nullptr;
    LevelManagerStandIn levels;

private:
    RunNeighbourToken levelsToken_;
};

}  // namespace testing_support
