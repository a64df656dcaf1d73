#pragma once
// The level scene's screens as the game builds them (BuildLevelHud with the real
// card data), over a real run (StateManager), the real storage entries
// (data/storage.json on an in-memory store), the UI and input systems on a
// 1080 × 1920 screen, and the advertising layer on a scripted provider. The game
// event log is captured. Neighbours the run calls that this fixture lacks (hero,
// guns, spawners) are simply absent, so their calls do nothing.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "persistence/storage_fixture.h"
#include "persistence/string_extensions.h"
#include "platform/ads/advertising.h"
#include "platform/ads/desktop_ad_provider.h"
#include "platform/core/object.h"
#include "platform/input/input_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "run/game_event_log.h"
#include "run/run_tuning.h"
#include "run/state_manager.h"
#include "services/app_lovin_manager.h"
#include "support/scripted_ads.h"
#include "support/toast_texts.h"
#include "ui/level_hud.h"
#include "ui/scene_ui.h"
#include "ui/toast.h"
#include "ui/toast_item.h"
#include "ui/toast_system.h"
#include "ui/ui_manager.h"

namespace testing_support {

class LevelHudTest : public StorageTest {
protected:
    static constexpr float kAdLoadDelay = 0.5f;
    static constexpr float kAdDuration = 2.0f;
    static constexpr float kAdAutoClose = 0.2f;

    LevelHudTest() {
        provider = &InstallScriptedAds(E(), kAdLoadDelay, kAdDuration, kAdAutoClose);
        input = &InstallPortraitScreen(E());
        StorageService::Create(E());
        events_ = std::make_shared<std::ostringstream>();
        GameEventLog::OpenStream(events_);
    }
    ~LevelHudTest() override {
        GameEventLog::Close();
        engine.reset();
    }

    // The ad manager with the rewarded entry; its first ad is loaded when this returns.
    void StartAds() {
        AppLovinManager& m = E().CreateObject("AppLovinManager").AddComponent<AppLovinManager>();
        AddRewardedEntry(m);
        Frames(2);
        Seconds(kAdLoadDelay + 0.1);
    }

    // The screens and the run, built as the level scene builds them; one frame played.
    StateManager& BuildLevel(std::vector<Wave> waves = {{30, 2.0f}, {30, 2.0f}, {60, 2.0f}},
                             const std::function<void(StateManager&)>& tweak = {}) {
        static const LevelHudData data = LevelHudData::Load();
        static const RunTuning tuning = RunTuning::Load();
        StateManager* made = nullptr;
        E().Build([&] {
            const SceneUI ui = BuildSceneUI(E());
            made = &E().CreateObject("StateManager").AddComponent<StateManager>();
            tuning.ApplyTo(*made);
            made->Waves = std::move(waves);
            if (tweak) tweak(*made);
            level = BuildLevelHud(E(), ui, data);
        });
        run = made;
        Frame();
        return *made;
    }

    // The messages of the toasts on screen, oldest first.
    std::vector<std::string> Toasts() const { return ToastTexts(engine->FindObjectOfType<ToastSystem>()); }

    int StoredInt(StorageCommonKeyType key) {
        return Vantorel::CommonTools::StringExtensions::ToInt(StorageService::Instance()->GetData(key)->Read());
    }
    void Put(StorageCommonKeyType key, int v) { StorageService::Instance()->GetData(key)->Write(v); }
    // Writes a raw text, bypassing the entry's encoding and encryption (a damaged value).
    void PutRaw(StorageCommonKeyType key, const std::string& text) {
        Store().SetString(StorageService::Instance()->GetData(key)->Key(), text);
    }

    std::vector<nlohmann::json> Events(const std::string& name) const {
        std::vector<nlohmann::json> out;
        std::istringstream lines(events_->str());
        for (std::string l; std::getline(lines, l);) {
            nlohmann::json e = nlohmann::json::parse(l);
            if (e["event"] == name) out.push_back(e);
        }
        return out;
    }

    // The shared wait, with this fixture's own default length.
    bool Until(const std::function<bool()>& done, double seconds = 60.0) { return EngineTest::Until(done, seconds); }

    eng::DesktopAdProvider* provider = nullptr;
    eng::InputSystem* input = nullptr;
    StateManager* run = nullptr;
    LevelHud level;

private:
    std::shared_ptr<std::ostringstream> events_;
};

}  // namespace testing_support
