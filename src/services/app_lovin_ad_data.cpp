/*
 * Runs one ad entry through load, show and close, driven by the SDK's callbacks. InitializeAd
 * subscribes and requests the first load; a failed load schedules another, and a closed or
 * undisplayable ad requests the next. ShowAd freezes the game before handing over to the SDK, and
 * the hidden or display-failed callback unfreezes it. For a rewarded entry, ShowRewardAd stores
 * the purpose, and RewardGranted decides at closing whether the dismissed event is raised.
 */
#include "services/app_lovin_ad_data.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/ads/advertising.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "services/ad_feedback.h"

namespace {
const char* const kInterstitialRewardError = "Interstitial Ads don't support rewards";

std::string Unsupported(const char* what, AdType type) {
    return fmt::format("{} is not implemented for ad type {}", what, static_cast<int32_t>(type));
}
}  // namespace

AppLovinAdData::AppLovinAdData(std::string entryName, AdType type, AdOccasion occasion, std::string adUnitId,
                               bool debug)
    : name(std::move(entryName)), adType(type), adOccasion(occasion), DebugAd(debug) {
    androidAdRegister.adUnitId = std::move(adUnitId);
}

AppLovinAdData::~AppLovinAdData() { Unsubscribe(); }

// [SECTION] Operations

eng::AdSdk* AppLovinAdData::SdkOrNull() const {
    // The temporary lock ends on return, so the pointer is valid only while another owner, such as
    // the manager, holds the SDK.
    if (auto sdk = sdk_.lock()) return sdk.get();
    // Before InitializeAd: the engine's SDK, which has nothing ready before it starts.
    eng::Engine* engine = eng::Engine::CurrentOrNull();
    eng::Advertising* ads = engine ? eng::Advertising::Of(*engine) : nullptr;
    return ads ? &ads->sdk() : nullptr;
}

eng::AdSdk& AppLovinAdData::Sdk() const {
    eng::AdSdk* sdk = SdkOrNull();
    if (!sdk) throw std::runtime_error("Ad entry '" + name + "': the engine has no advertising SDK");
    return *sdk;
}

void AppLovinAdData::InitializeAd(std::shared_ptr<eng::AdSdk> sdk) {
    if (!sdk) throw std::invalid_argument("InitializeAd needs an advertising SDK");
    // A second call drops the earlier subscription first; otherwise each callback would run its
    // handler twice.
    Unsubscribe();
    sdk_ = sdk;
    // The destructor removes these listeners; the weak reference covers an entry
    // removed while the SDK is still delivering one callback to several listeners.
    std::weak_ptr<AppLovinAdData> self = weak_from_this();
    // An entry without a shared_ptr owner has an expired reference from the start. Recording that
    // here keeps its handlers working instead of having each one dropped as if the entry were
    // gone.
    const bool shared = !self.expired();
    auto with = [self, shared, this](auto handler) {
        return [self, shared, this, handler](const auto&... args) {
            if (shared && self.expired()) return;
            (this->*handler)(args...);
        };
    };
    eng::AdFormatCallbacks& cb =
        sdk->CallbacksOf(adType == AdType::Rewarded ? eng::AdFormat::Rewarded : eng::AdFormat::Interstitial);
    cb.onAdLoaded.AddListener(this, with(&AppLovinAdData::OnAdLoadedEvent));
    cb.onAdLoadFailed.AddListener(this, with(&AppLovinAdData::OnAdLoadFailedEvent));
    cb.onAdDisplayFailed.AddListener(this, with(&AppLovinAdData::OnAdFailedToDisplayEvent));
    cb.onAdHidden.AddListener(this, with(&AppLovinAdData::OnAdHiddenEvent));
    cb.onAdDisplayed.AddListener(this, with(&AppLovinAdData::OnAdDisplayedEvent));
    cb.onAdClicked.AddListener(this, with(&AppLovinAdData::OnAdClickedEvent));
    if (adType == AdType::Rewarded)
        cb.onAdReceivedReward.AddListener(this, with(&AppLovinAdData::OnAdReceivedRewardEvent));
    subscribed_ = true;
    LoadAd();
}

void AppLovinAdData::Unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    auto sdk = sdk_.lock();
    if (!sdk) return;
    // Both formats are cleared, so the listeners are found even if the public adType field changed
    // after InitializeAd.
    for (eng::AdFormatCallbacks* cb : {&sdk->rewardedCallbacks, &sdk->interstitialCallbacks}) {
        cb->onAdLoaded.RemoveAllListeners(this);
        cb->onAdLoadFailed.RemoveAllListeners(this);
        cb->onAdDisplayFailed.RemoveAllListeners(this);
        cb->onAdHidden.RemoveAllListeners(this);
        cb->onAdDisplayed.RemoveAllListeners(this);
        cb->onAdClicked.RemoveAllListeners(this);
        cb->onAdReceivedReward.RemoveAllListeners(this);
    }
}

void AppLovinAdData::LoadAd() {
    switch (adType) {
        case AdType::Rewarded:
            Sdk().LoadRewardedAd(androidAdRegister.adUnitId);
            return;
        case AdType::Interstitial:
            Sdk().LoadInterstitial(androidAdRegister.adUnitId);
            return;
    }
    // Reached only by a value outside the two enumerators, since both cases return.
    throw AdNotImplementedError(Unsupported("LoadAd", adType));
}

bool AppLovinAdData::IsAdReady() {
    eng::AdSdk* sdk = SdkOrNull();  // without an SDK nothing is ever ready
    switch (adType) {
        case AdType::Rewarded:
            return sdk && sdk->IsRewardedAdReady(androidAdRegister.adUnitId);
        case AdType::Interstitial:
            return sdk && sdk->IsInterstitialReady(androidAdRegister.adUnitId);
    }
    throw AdNotImplementedError(Unsupported("IsAdReady", adType));
}

void AppLovinAdData::ShowAd() {
    // Leaving before Pause matters: with no ad shown, no closing callback would come to unfreeze
    // the game.
    if (!IsAdReady()) return;
    Pause();
    // IsAdReady has thrown for any other format, so the else branch means Interstitial.
    if (adType == AdType::Rewarded)
        Sdk().ShowRewardedAd(androidAdRegister.adUnitId);
    else
        Sdk().ShowInterstitial(androidAdRegister.adUnitId);
}

void AppLovinAdData::ShowRewardAd(RewardAdType type) {
    if (adType == AdType::Interstitial) throw AdNotSupportedError(kInterstitialRewardError);
    // Both fields describe the coming showing, so they are set before ShowAd; a grant left from an
    // earlier one would suppress the dismissed event.
    RewardGranted = false;
    rewardAdType = type;
    ShowAd();
}

// [SECTION] Callback handlers

void AppLovinAdData::OnAdLoadedEvent(const std::string&, const eng::AdInfo&) {
    DebugLog("ad loaded");
    // The next failure starts again at the shortest delay, 2 s.
    retryAttempt = 0;
}

// The clamp keeps the shift between 0 and 6 places. OnAdLoadFailedEvent raises the count first, so
// failures in a row wait 2, 4, 8, 16, 32 and then 64 seconds each time.
int AppLovinAdData::RetryDelaySeconds(int32_t attempt) { return 1 << std::clamp(attempt, 0, 6); }

void AppLovinAdData::OnAdLoadFailedEvent(const std::string&, const eng::AdErrorInfo& error) {
    DebugLog(std::string("Ad failed to load with error code: ") + eng::AdErrorCodeName(error.code));
    if (retryAttempt < INT32_MAX) ++retryAttempt;  // the chain never stops; the count must not wrap
    int delay = RetryDelaySeconds(retryAttempt);
    AdFeedback::PushToast(fmt::format("Ad failed to load. Retrying in {} seconds...", delay));
    DoWithDelay(delay * 1000, &AppLovinAdData::LoadAd);
}

void AppLovinAdData::OnAdFailedToDisplayEvent(const std::string&, const eng::AdErrorInfo& error, const eng::AdInfo&) {
    DebugLog(std::string(" Ad failed to display with error code: ") + eng::AdErrorCodeName(error.code));
    // ShowAd froze the game before the SDK reported the failure, so the freeze has to be undone
    // here.
    Resume();
    LoadAd();
    AdFeedback::PushToast("Ad Failed To Display");
}

void AppLovinAdData::OnAdDisplayedEvent(const std::string&, const eng::AdInfo&) {
    DebugLog("ad displayed");
    // ShowAd has already paused; repeating it changes nothing, because Pause sets fixed values and
    // Resume reads the volumes from storage.
    Pause();
}

void AppLovinAdData::OnAdHiddenEvent(const std::string&, const eng::AdInfo&) {
    Resume();
    // The entry's state is settled before the game's listeners run.
    if (adType == AdType::Rewarded && !RewardGranted) {
        RewardAdType purpose = rewardAdType;
        rewardAdType = RewardAdType::None;
        OnRewardAdDismissed.Invoke(purpose);
        DebugLog("Ad dismissed");
    }
    // Cleared for the next showing; a granted reward has already gone out through OnGetAdReward.
    RewardGranted = false;
    LoadAd();
}

void AppLovinAdData::OnAdClickedEvent(const std::string&, const eng::AdInfo&) {}

void AppLovinAdData::OnAdReceivedRewardEvent(const std::string&, const eng::AdReward&, const eng::AdInfo&) {
    if (adType == AdType::Interstitial) throw AdNotSupportedError(kInterstitialRewardError);
    DebugLog("Rewarded ad received reward");
    RewardGranted = true;
    // The purpose is copied and the field cleared before the event, so a listener that calls
    // ShowRewardAd again does not have its new purpose overwritten.
    RewardAdType purpose = rewardAdType;
    rewardAdType = RewardAdType::None;
    OnGetAdReward.Invoke(purpose);
}

// [SECTION] Freezing

void AppLovinAdData::Pause() {
    AdFeedback::SilenceSound();
    eng::Time::SetTimeScale(0.0f);
}

void AppLovinAdData::Resume() {
    // The game must never stay frozen behind a closed ad: stored volumes that cannot
    // be read are logged, and time runs again all the same.
    try {
        AdFeedback::RestoreSound();
    } catch (const std::exception& e) {
        eng::Log::Errorf("Ad Manager: the sound settings cannot be restored ({}); the game resumes", e.what());
    }
    eng::Time::SetTimeScale(1.0f);
}

// [SECTION] Helpers

void AppLovinAdData::DebugLog(const std::string& message) const {
    if (!DebugAd) return;
    auto item = [](const char* label, const std::string& value) {
        return fmt::format("\n<color=green>{}:</color>   {}", label, value);
    };
    eng::Log::Info("<color= yellow>Ad Manager Debug:  </color>" + message + item("Name", name) +
                   item("Ad Type", ToString(adType)) + item("Ad Occasion", ToString(adOccasion)) +
                   item("OS Type", ToString(androidAdRegister.os)) + item("Ad Unit Id", androidAdRegister.adUnitId));
}

void AppLovinAdData::DoWithDelay(int milliseconds, void (AppLovinAdData::*action)()) {
    std::weak_ptr<AppLovinAdData> self = weak_from_this();
    // Without a shared owner the weak reference would be expired at once and the retry would
    // vanish silently.
    if (self.expired()) throw std::logic_error("Ad entry '" + name + "' must be owned by a shared_ptr to retry loads");
    // Real time is needed because Pause sets the time scale to 0, under which a scaled delay would
    // not run down. A request for 2000 ms becomes 2.0 s.
    eng::Engine::Current().Invoke(
        "DoWithDelay", static_cast<float>(milliseconds) / 1000.0f,
        [self, action] {
            if (auto entry = self.lock()) ((*entry).*action)();
        },
        /*realtime=*/true);
}
