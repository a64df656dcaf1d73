#pragma once
// What the screen tests share: the UI and input systems on the game's 1080 × 1920
// portrait screen, and the advertising layer on a scripted provider (no ad leaves
// the machine; a test queues how each showing goes).
#include <memory>

#include "platform/ads/advertising.h"
#include "platform/ads/desktop_ad_provider.h"
#include "platform/core/engine.h"
#include "platform/input/input_system.h"
#include "platform/ui/ui_system.h"
#include "services/app_lovin_manager.h"

namespace testing_support {

// The UI system and the input on the portrait screen; returns the input.
inline eng::InputSystem& InstallPortraitScreen(eng::Engine& e) {
    eng::InstallUI(e);
    eng::InputSystem& input = *e.GetSystem<eng::InputSystem>();
    input.SetScreenSize(1080, 1920);
    return input;
}

// The scripted provider: loads answered after `loadDelay`, a showing counts down
// `duration` and closes itself `autoClose` later (negative: waits for its close control).
inline eng::DesktopAdProvider& InstallScriptedAds(eng::Engine& e, float loadDelay, float duration,
                                                  float autoClose = -1.0f) {
    eng::DesktopAdProvider::Options o;
    o.mode = eng::DesktopAdProvider::Mode::Scripted;
    o.loadDelay = loadDelay;
    o.duration = duration;
    o.autoClose = autoClose;
    auto p = std::make_shared<eng::DesktopAdProvider>(o);
    eng::DesktopAdProvider& provider = *p;
    e.AddSystem<eng::Advertising>(e, p);
    return provider;
}

// The one rewarded entry the screens' tests show.
inline void AddRewardedEntry(AppLovinManager& ads) {
    ads.AppLovinRegisteredAds.push_back(
        std::make_shared<AppLovinAdData>("Rewarded", AdType::Rewarded, AdOccasion::Rewarded, "unit-r"));
}

}  // namespace testing_support
