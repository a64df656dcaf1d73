#pragma once
// The menu scene's screens as the game builds them (BuildMenuScreen) over the real
// storage entries (data/storage.json on an in-memory store), a level manager past its
// start-up, the scene's time manager holding a given trusted time (no request made),
// the UI and input systems on a 1080 × 1920 screen, and the advertising layer on a
// scripted provider with the rewarded entry. Toasts are read off the scene's queue.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "levels/backpack_ui.h"
#include "levels/level_manager.h"
#include "levels/menu_screen.h"
#include "persistence/storage_fixture.h"
#include "persistence/string_extensions.h"
#include "platform/ads/advertising.h"
#include "platform/ads/desktop_ad_provider.h"
#include "platform/core/object.h"
#include "platform/input/input_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "services/app_lovin_manager.h"
#include "services/time_manager.h"
#include "shop/currency_ui.h"
#include "support/scripted_ads.h"
#include "support/toast_texts.h"
#include "ui/scene_ui.h"
#include "ui/toast.h"
#include "ui/toast_item.h"
#include "ui/toast_system.h"
#include "ui/ui_service.h"

namespace testing_support {

class MenuTest : public StorageTest {
protected:
    static constexpr float kAdLoadDelay = 0.5f;
    static constexpr float kAdDuration = 1.0f;
    static constexpr double kManagerStartUp = 1.6;

    MenuTest() {
        provider = &InstallScriptedAds(E(), kAdLoadDelay, kAdDuration, 0.1f);
        input = &InstallPortraitScreen(E());
        E().Build([&] {
            StorageService::Create(E());
            AppLovinManager& ads = E().CreateObject("AppLovinManager").AddComponent<AppLovinManager>();
            AddRewardedEntry(ads);
            levels = &LevelManager::Create(E(), std::vector<LevelState>(31, LevelState::UnlockAndNotCompleted));
        });
    }
    ~MenuTest() override {
        engine.reset();
    }

    // The menu on the trusted time `dateTime` (none: offline), its cover lifted, the
    // first rewarded ad loaded and the level manager's start-up done. `before` runs inside the build, after the screens.
    MenuScreen& BuildMenu(std::optional<std::string> dateTime = "2026-07-12T10:00:00",
                          const std::function<void(const SceneUI&)>& before = {}) {
        E().Build([&] {
            ui = BuildSceneUI(E());
            menu = &BuildMenuScreen(E(), ui);
            if (before) before(ui);
            time = &E().CreateObject("TimeManager").AddComponent<TimeManager>();
            time->SetEnabled(false);  // no request: the test says what the time is
            if (dateTime) SetTime(*dateTime);
        });
        levels->DeactivateLoadingScreen();
        // Past the manager's start-up reading of the states (1.5 s), so a state a test
        // sets stays until the test reads the stored ones again.
        Seconds(kManagerStartUp);
        return *menu;
    }
    // The trusted time the scene's time manager holds from now on.
    void SetTime(const std::string& dateTime) {
        InternetTime t;
        t.day = std::stoi(dateTime.substr(8, 2));
        t.dateTime = dateTime;
        time->CachedTime = t;
        time->isUpdatedAtLeastOnce = true;
    }

    BackpackUI& Backpack() { return *menu->backpack; }

    // The messages of the toasts on screen, oldest first.
    std::vector<std::string> Toasts() const { return ToastTexts(engine->FindObjectOfType<ToastSystem>()); }
    StorageData& Data(StorageCommonKeyType key) { return *StorageService::Instance()->GetData(key); }
    int StoredInt(StorageCommonKeyType key) {
        return Vantorel::CommonTools::StringExtensions::ToInt(Data(key).Read());
    }
    void Put(StorageCommonKeyType key, int v) { Data(key).Write(v); }

    eng::DesktopAdProvider* provider = nullptr;
    eng::InputSystem* input = nullptr;
    LevelManager* levels = nullptr;
    MenuScreen* menu = nullptr;
    TimeManager* time = nullptr;
    SceneUI ui;
};

}  // namespace testing_support
