#pragma once
// The process-wide owner of the advertising layer: starts the SDK and holds the
// registered ad entries. One instance (the first wins) that survives scene loads.
//
// Start-up: on Start it subscribes to the SDK-initialized callback, sets the SDK
// key and initialises the SDK; once initialised it calls InitializeAd on every
// entry in list order. Without an advertising facility in the engine the layer
// stays off (logged), and no ad is ever ready.
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ad_sdk.h"
#include "platform/core/behaviour.h"
#include "platform/core/single_instance.h"
#include "services/ad_types.h"
#include "services/app_lovin_ad_data.h"

namespace eng {
class Engine;
class Object;
class Settings;
}  // namespace eng

class AppLovinManager : public eng::Behaviour, public eng::SingleInstance<AppLovinManager> {
public:
    // The registered entries in scene order.
    std::vector<std::shared_ptr<AppLovinAdData>> AppLovinRegisteredAds;

    // The SDK key: setting "ads.sdk_key" (a secret, never logged).
    static std::string MaxSdkKey();

    // The first entry whose occasion and format both match; throws "Ad not found".
    AppLovinAdData& GetAd(AdType adType, AdOccasion adOccasion) const;

    // Appends the three entries the game looks up, with the unit ids of the settings
    // "ads.unit.rewarded", "ads.unit.interstitial_on_death" and
    // "ads.unit.interstitial_between_waves", and DebugAd from "ads.debug".
    void AddGameEntries(const eng::Settings& settings);

    // The manager object with the game's entries from the global settings.
    static eng::Object& Create(eng::Engine& engine);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnSdkInitialized(const eng::AdSdkConfiguration& configuration);

    std::shared_ptr<eng::AdSdk> sdk_;
};
