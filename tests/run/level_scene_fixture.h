#pragma once
// The real level scene (app::BuildLevelScene: HUD, run, hero, guns, gun shop) with no
// level content, on the real storage entries (data/storage.json on an in-memory
// store), the saved-run service of the start-up scene, the UI on a 1080 x 1920
// screen and the advertising layer on a scripted provider. The level manager is a
// stand-in that only answers the resume request. Each Launch loads the scene anew on
// the same store, as a relaunch of the game would find it. The event log is captured.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/level_scene.h"
#include "levels/level_data.h"
#include "levels/level_loader.h"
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

namespace testing_support {

// The level manager's side the run asks about.
struct LevelManagerStandIn : RunLevelManager {
    bool saved = false;
    void CompleteLevel() override {}
    bool isSavedGame() const override { return saved; }
    void SetSavedGame(bool v) override { saved = v; }
};

class LevelSceneTest : public StorageTest {
protected:
    static constexpr int kLevelScene = 2;
    static constexpr float kAdLoadDelay = 0.5f;
    static constexpr float kAdDuration = 2.0f;
    static constexpr float kAdAutoClose = 0.2f;

    LevelSceneTest() {
        ClearSingles();
        eng::DesktopAdProvider::Options o;
        o.mode = eng::DesktopAdProvider::Mode::Scripted;
        o.loadDelay = kAdLoadDelay;
        o.duration = kAdDuration;
        o.autoClose = kAdAutoClose;
        auto p = std::make_shared<eng::DesktopAdProvider>(o);
        provider = p.get();
        E().AddSystem<eng::Advertising>(E(), p);
        eng::InstallUI(E());
        eng::PhysicsWorld::Of(E());
        input = E().GetSystem<eng::InputSystem>();
        input->SetScreenSize(1080, 1920);
        StorageService::Create(E());
        SavedGameService::Create(E());
        levelsToken_ = RunNeighbour<RunLevelManager>::RegisterPlain(levels);
        E().RegisterScene(kLevelScene, "Level", [tuning = RunTuning::Load(), hud = LevelHudData::Load()](eng::Engine& e) {
            app::BuildLevelScene(e, tuning, hud, LevelSceneContent{});
        });
        events_ = std::make_shared<std::ostringstream>();
        GameEventLog::OpenStream(events_);
    }
    ~LevelSceneTest() override {
        GameEventLog::Close();
        engine.reset();
        ClearSingles();
    }

    // The ad manager with the rewarded entry, surviving scene loads; its first ad is
    // loaded when this returns.
    void StartAds() {
        AppLovinManager& m = E().CreateObject("AppLovinManager").AddComponent<AppLovinManager>();
        m.AppLovinRegisteredAds.push_back(
            std::make_shared<AppLovinAdData>("Rewarded", AdType::Rewarded, AdOccasion::Rewarded, "unit-r"));
        E().DontDestroyOnLoad(m.gameObject());
        Frames(2);
        Seconds(kAdLoadDelay + 0.1);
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

    void Click(const std::string& name) {
        eng::Object* o = E().Find(name);
        ASSERT_NE(o, nullptr) << "no active element named " << name;
        eng::Vector2 at = o->GetComponent<eng::RectTransform>()->worldRect().center();
        input->PointerPress(at);
        input->PointerRelease(at);
        Frame();
    }
    bool Shown(const std::string& name) const {
        eng::Object* o = engine->Find(name);
        return o && o->activeInHierarchy();
    }
    // The text of the named element under `parent` (a path such as "GunCard_SMG/GunPriceText").
    std::string TextAt(const std::string& path) const {
        eng::Object* o = Under(path);
        eng::Text* t = o ? o->GetComponent<eng::Text>() : nullptr;
        return t ? t->text : "<no text " + path + ">";
    }
    bool ShownAt(const std::string& path) const {
        eng::Object* o = Under(path);
        return o && o->activeInHierarchy();
    }
    // An element by a path whose first part is an active object's name.
    eng::Object* Under(const std::string& path) const {
        const size_t slash = path.find('/');
        eng::Object* root = engine->Find(path.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        eng::Transform* t = root->transform().Find(path.substr(slash + 1));
        return t ? &t->gameObject() : nullptr;
    }

    std::vector<std::string> Toasts() const {
        std::vector<std::string> out;
        if (ToastSystem* t = ToastSystem::Current())
            for (const auto& toast : t->toastQueue)
                if (toast->toastItem) out.push_back(toast->toastItem->text->text);
        return out;
    }

    std::string Stored(StorageCommonKeyType key) { return StorageService::Instance()->GetData(key)->Read(); }
    std::string Stored(std::string_view key) { return StorageService::Instance()->GetData(key)->Read(); }
    // Writes a raw text, bypassing the entry's encoding (a damaged value).
    void PutRaw(StorageCommonKeyType key, const std::string& text) {
        Store().SetString(StorageService::Instance()->GetData(key)->Key(), text);
    }
    void PutRaw(std::string_view key, const std::string& text) { Store().SetString(key, text); }

    std::vector<nlohmann::json> Events(const std::string& name) const {
        std::vector<nlohmann::json> out;
        std::istringstream lines(events_->str());
        for (std::string l; std::getline(lines, l);) {
            nlohmann::json e = nlohmann::json::parse(l);
            if (e["event"] == name) out.push_back(e);
        }
        return out;
    }

    bool Until(const std::function<bool()>& done, double seconds = 60.0) {
        for (double t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    eng::DesktopAdProvider* provider = nullptr;
    eng::InputSystem* input = nullptr;
    StateManager* run = nullptr;
    GunManager* guns = nullptr;
    LevelManagerStandIn levels;

private:
    static void ClearSingles() {
        StateManager::ClearInstance();
        UIManager::ClearInstance();
        GunManager::ClearInstance();
        PlayerController::ClearInstance();
        LevelLoader::ClearInstance();
        SavedGameService::ClearInstance();
    }
    RunNeighbourToken levelsToken_;
    std::shared_ptr<std::ostringstream> events_;
};

}  // namespace testing_support
