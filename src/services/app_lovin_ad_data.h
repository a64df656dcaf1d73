#pragma once
// One registered ad entry: one ad unit of one format for one occasion, with its
// load (and load retry with back-off), show and SDK callback logic, and for a
// rewarded unit the two game events, reward earned and closed without reward.
//
// The entry subscribes to every callback of its format, so with several entries of
// one format each handles every callback of that format, whichever unit it names.
//
// Entries are owned by shared_ptr (the manager's list): a pending retry holds a weak
// reference and is dropped when the entry is gone.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/ads/ad_sdk.h"
#include "platform/core/event.h"
#include "services/ad_types.h"
#include "services/app_lovin_ad_id_data_register.h"

// An ad format the layer does not handle.
class AdNotImplementedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A request the format does not support (a reward on an interstitial).
class AdNotSupportedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AppLovinAdData : public std::enable_shared_from_this<AppLovinAdData> {
public:
    // [SECTION] Fields (set by the scene that registers the entry)
    std::string name;  // label, shown only in debug output
    AdType adType = AdType::Rewarded;
    AdOccasion adOccasion = AdOccasion::Rewarded;
    int32_t retryAttempt = 0;  // load failures since the last successful load
    AppLovinAdIdDataRegister androidAdRegister{OSType::Android};  // the unit this build uses
    AppLovinAdIdDataRegister iosAdRegister{OSType::IOS};          // never read by this build
    bool DebugAd = false;

    // Raised with the purpose of the showing. Listeners add and remove themselves.
    eng::Event<RewardAdType> OnGetAdReward;
    eng::Event<RewardAdType> OnRewardAdDismissed;

    bool RewardGranted = false;                      // the current rewarded showing earned its reward
    RewardAdType rewardAdType = RewardAdType::None;  // purpose of the current rewarded showing

    AppLovinAdData() = default;
    AppLovinAdData(std::string entryName, AdType type, AdOccasion occasion, std::string adUnitId, bool debug = false);
    ~AppLovinAdData();
    AppLovinAdData(const AppLovinAdData&) = delete;
    AppLovinAdData& operator=(const AppLovinAdData&) = delete;

    // [SECTION] Operations
    // Subscribes the handlers to the SDK callbacks of the entry's format, then LoadAd.
    void InitializeAd(std::shared_ptr<eng::AdSdk> sdk);
    void LoadAd();
    bool IsAdReady();
    // Nothing at all when no ad is ready; otherwise freezes the game and shows.
    void ShowAd();
    // Throws AdNotSupportedError on an interstitial entry.
    void ShowRewardAd(RewardAdType type);
    const std::string& GetCurrentAdID() const { return androidAdRegister.adUnitId; }
    const AppLovinAdIdDataRegister& GetCurrentAppLovinAdIdDataRegister() const { return androidAdRegister; }

    // [SECTION] SDK callback handlers (the unit id argument is ignored)
    void OnAdLoadedEvent(const std::string& adUnitId, const eng::AdInfo& info);
    void OnAdLoadFailedEvent(const std::string& adUnitId, const eng::AdErrorInfo& error);
    void OnAdFailedToDisplayEvent(const std::string& adUnitId, const eng::AdErrorInfo& error, const eng::AdInfo& info);
    void OnAdDisplayedEvent(const std::string& adUnitId, const eng::AdInfo& info);
    void OnAdHiddenEvent(const std::string& adUnitId, const eng::AdInfo& info);
    void OnAdClickedEvent(const std::string& adUnitId, const eng::AdInfo& info);
    void OnAdReceivedRewardEvent(const std::string& adUnitId, const eng::AdReward& reward, const eng::AdInfo& info);

    // [SECTION] Freezing the game while an ad is on screen
    // Silences effects and music and stops scaled time.
    static void Pause();
    // Restores the stored sound settings and sets the time scale to 1.
    static void Resume();

    // Seconds the n-th load failure in a row waits before the next load: 2^min(6, n).
    static int RetryDelaySeconds(int32_t attempt);

private:
    eng::AdSdk* SdkOrNull() const;
    eng::AdSdk& Sdk() const;
    void DebugLog(const std::string& message) const;
    void Unsubscribe();
    // Runs `action` after `milliseconds` of unscaled time, without blocking.
    void DoWithDelay(int milliseconds, void (AppLovinAdData::*action)());

    std::weak_ptr<eng::AdSdk> sdk_;
    bool subscribed_ = false;
};
