#pragma once
// The advertising SDK as the game sees it: set the key, initialise, then per ad
// format load, ask whether ready and show, with the format's callbacks. Any
// provider that keeps this contract will do (the desktop provider is the default).
//
// Contract of every provider:
//   - Callbacks are delivered on the main thread, from Pump(), never from inside
//     the call that caused them (a load or a show answers later, at the earliest in
//     the next Pump).
//   - onSdkInitialized is raised once, after Initialize(); a load before it fails.
//   - A load is answered by exactly one of loaded / load failed.
//   - A show is answered by displayed and later hidden, or by display failed; for a
//     rewarded ad the reward callback comes when the user has earned it, before
//     hidden (a provider may break this order only when scripted to).
//   - IsReady is true only when a show will display.
#include <string>

#include "platform/core/event.h"

namespace eng {

enum class AdFormat { Rewarded, Interstitial };

// Why a load or a show failed. Names (AdErrorCodeName) appear in debug output.
enum class AdErrorCode {
    Unspecified = 0,
    NoFill = 1,          // no ad available for the unit right now
    NetworkError = 2,
    Timeout = 3,
    InternalError = 4,
    NotInitialized = 5,  // load or show before the SDK-initialized callback
    InvalidAdUnit = 6,   // empty unit id
    AdNotReady = 7,      // show without a loaded ad
    AlreadyShowing = 8,  // show while another ad is on screen
};

// "NoFill", ... ; "Unspecified" for a value outside the list.
const char* AdErrorCodeName(AdErrorCode code);
// The code named `name` (exact member name); throws std::invalid_argument otherwise.
AdErrorCode ParseAdErrorCode(const std::string& name);

struct AdSdkConfiguration {
    bool initialized = true;
};

struct AdInfo {
    std::string adUnitId;
    AdFormat format = AdFormat::Rewarded;
    std::string networkName;
};

struct AdErrorInfo {
    AdErrorCode code = AdErrorCode::Unspecified;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

// The callbacks of one ad format; the first argument is always the ad unit id.
struct AdFormatCallbacks {
    Event<const std::string&, const AdInfo&> onAdLoaded;
    Event<const std::string&, const AdErrorInfo&> onAdLoadFailed;
    Event<const std::string&, const AdErrorInfo&, const AdInfo&> onAdDisplayFailed;
    Event<const std::string&, const AdInfo&> onAdDisplayed;
    Event<const std::string&, const AdInfo&> onAdHidden;
    Event<const std::string&, const AdInfo&> onAdClicked;
    // Raised for rewarded ads only.
    Event<const std::string&, const AdReward&, const AdInfo&> onAdReceivedReward;
};

class AdSdk {
public:
    virtual ~AdSdk() = default;

    // [SECTION] Start-up
    Event<const AdSdkConfiguration&> onSdkInitialized;
    // Before Initialize. The key is a secret: providers never log it.
    virtual void SetSdkKey(const std::string& key) = 0;
    // Starts the SDK; onSdkInitialized follows.
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;

    // [SECTION] Callbacks by format
    AdFormatCallbacks rewardedCallbacks;
    AdFormatCallbacks interstitialCallbacks;
    AdFormatCallbacks& CallbacksOf(AdFormat format) {
        return format == AdFormat::Rewarded ? rewardedCallbacks : interstitialCallbacks;
    }

    // [SECTION] Load, readiness, show (by format, as the game calls them)
    void LoadRewardedAd(const std::string& adUnitId) { Load(AdFormat::Rewarded, adUnitId); }
    void LoadInterstitial(const std::string& adUnitId) { Load(AdFormat::Interstitial, adUnitId); }
    bool IsRewardedAdReady(const std::string& adUnitId) const { return IsReady(AdFormat::Rewarded, adUnitId); }
    bool IsInterstitialReady(const std::string& adUnitId) const { return IsReady(AdFormat::Interstitial, adUnitId); }
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = {},
                        const std::string& customData = {}) {
        Show(AdFormat::Rewarded, adUnitId, placement, customData);
    }
    void ShowInterstitial(const std::string& adUnitId, const std::string& placement = {},
                          const std::string& customData = {}) {
        Show(AdFormat::Interstitial, adUnitId, placement, customData);
    }

    // Delivers the callbacks that are due. The engine calls it once per frame on the
    // main thread with the unscaled clock (ads run while the game is frozen).
    virtual void Pump(double unscaledNow) = 0;

protected:
    virtual void Load(AdFormat format, const std::string& adUnitId) = 0;
    virtual bool IsReady(AdFormat format, const std::string& adUnitId) const = 0;
    virtual void Show(AdFormat format, const std::string& adUnitId, const std::string& placement,
                      const std::string& customData) = 0;
};

}  // namespace eng
