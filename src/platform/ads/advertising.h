#pragma once
// The engine's advertising facility: owns the SDK provider and pumps its callbacks
// once per frame, before Update, on the unscaled clock. Game code reaches the SDK
// through Advertising::Of(engine).
//
//   engine.AddSystem<eng::Advertising>(engine, eng::Advertising::CreateProvider(settings, headless));
#include <memory>

#include "platform/ads/ad_sdk.h"
#include "platform/core/engine.h"

namespace eng {

class Settings;

class Advertising : public EngineSystem {
public:
    Advertising(Engine& engine, std::shared_ptr<AdSdk> sdk);

    AdSdk& sdk() const { return *sdk_; }
    // Shared so that a holder can outlive the engine's shutdown order safely.
    const std::shared_ptr<AdSdk>& sdkHandle() const { return sdk_; }

    // The facility of `engine`, or nullptr when the engine has none.
    static Advertising* Of(const Engine& engine) { return engine.GetSystem<Advertising>(); }

    // The provider the settings ask for ("ads.mode": desktop or scripted), with its
    // options and, in scripted mode, the scripts "ads.script.loads" and
    // "ads.script.shows". Bad settings throw SettingsError.
    static std::shared_ptr<AdSdk> CreateProvider(const Settings& settings, bool headless);

    void PreUpdate() override;

private:
    Engine& engine_;
    std::shared_ptr<AdSdk> sdk_;
};

}  // namespace eng
