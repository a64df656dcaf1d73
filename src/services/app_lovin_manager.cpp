/*
 * Builds the ad entries and puts them to work once the SDK is ready. Create fills the list from
 * the settings, Start launches the SDK, and its initialized callback passes the shared handle to
 * each entry, which then subscribes and loads. Callers reach an entry through GetAd by format and
 * occasion. Entries have to be in the list before the callback, because those added later are not
 * initialised here.
 */
#include "services/app_lovin_manager.h"

#include <stdexcept>

#include "platform/ads/advertising.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"

std::string AppLovinManager::MaxSdkKey() { return eng::Settings::Global().GetString("ads.sdk_key", ""); }

AppLovinAdData& AppLovinManager::GetAd(AdType adType, AdOccasion adOccasion) const {
    // The list is public, so null slots are skipped here and in OnSdkInitialized.
    for (const auto& ad : AppLovinRegisteredAds)
        if (ad && ad->adOccasion == adOccasion && ad->adType == adType) return *ad;
    throw std::runtime_error("Ad not found");
}

void AppLovinManager::AddGameEntries(const eng::Settings& settings) {
    bool debug = settings.GetBool("ads.debug", false);
    AppLovinRegisteredAds.push_back(std::make_shared<AppLovinAdData>(
        "Rewarded", AdType::Rewarded, AdOccasion::Rewarded,
        settings.GetString("ads.unit.rewarded", "desktop-rewarded"), debug));
    AppLovinRegisteredAds.push_back(std::make_shared<AppLovinAdData>(
        "Interstitial On Death", AdType::Interstitial, AdOccasion::InterstitialOnDeath,
        settings.GetString("ads.unit.interstitial_on_death", "desktop-interstitial-on-death"), debug));
    AppLovinRegisteredAds.push_back(std::make_shared<AppLovinAdData>(
        "Interstitial Between Waves", AdType::Interstitial, AdOccasion::InterstitialBetweenWaves,
        settings.GetString("ads.unit.interstitial_between_waves", "desktop-interstitial-between-waves"), debug));
}

eng::Object& AppLovinManager::Create(eng::Engine& engine) {
    eng::Object& o = engine.CreateObject("AppLovinManager");
    o.AddComponent<AppLovinManager>().AddGameEntries(eng::Settings::Global());
    return o;
}

void AppLovinManager::Awake() {
    if (!ClaimInstance(this, /*persistent=*/true)) return;
}

void AppLovinManager::Start() {
    // An instance that failed to claim the slot stops here, so the SDK is not started twice.
    if (Instance() != this) return;
    eng::Advertising* ads = eng::Advertising::Of(engine());
    if (!ads) {
        eng::Log::Warning("<color=#FFA500>Ad Manager:</color> no advertising SDK in this engine; ads are off");
        return;
    }
    sdk_ = ads->sdkHandle();
    // Subscribing comes before Initialize so that the callback is caught even if it is raised
    // during that call.
    sdk_->onSdkInitialized.AddListener(this, [this](const eng::AdSdkConfiguration& c) { OnSdkInitialized(c); });
    sdk_->SetSdkKey(MaxSdkKey());
    sdk_->Initialize();
}

void AppLovinManager::OnSdkInitialized(const eng::AdSdkConfiguration&) {
    eng::Log::Info("MAX SDK Initialized");
    for (const auto& ad : AppLovinRegisteredAds)
        if (ad) ad->InitializeAd(sdk_);
}

void AppLovinManager::OnDestroy() {
    // sdk_ stays null when Start returned early. The callback captures this object, so it must not
    // stay registered afterwards.
    if (sdk_) sdk_->onSdkInitialized.RemoveAllListeners(this);
}
