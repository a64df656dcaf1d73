#pragma once
// An unlock button of the level selection: it opens the first still-locked daily
// level ahead of the calendar, for three watched rewarded ads (UnlockWithAds) or
// for 1500 gems. With no level locked it answers "All Levels are Unlocked!" and
// spends nothing: no ad is shown, no watched ad used up, no gem taken.
//
// The watched-ads count lives as long as the menu scene.
#include <functional>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "services/ad_types.h"
#include "ui/reward_ad_subscription.h"

namespace eng {
class Image;
class Text;
}  // namespace eng
class LevelButtonsMenu;
class LevelManager;
class StorageService;
class ToastSystem;
class UIService;

class PurchaseLevel : public eng::Behaviour {
public:
    static constexpr int requiredCurrency = 1500;  // gems per unlock
    static constexpr const char* kAllUnlockedToast = "All Levels are Unlocked!";
    static constexpr const char* kClosedEarlyToast = "Ad Closed too Early! Keep watching the ad to unlock next level!";
    static constexpr const char* kNoAdToast = "No ad is ready yet. Try again in a moment.";
    static constexpr const char* kNotEnoughGemsToast = "Not Enough Gems!";

    eng::WeakRef<LevelManager> levelManager;      // LevelManager::Instance() when empty
    eng::WeakRef<StorageService> storageManager;  // StorageService::Instance() when empty
    eng::WeakRef<ToastSystem> toastManager;       // the scene's, found at start
    eng::WeakRef<UIService> uiService;
    bool UnlockWithAds = false;  // true: for rewarded ads; false: for gems
    int currentWatchedAds = 0;   // watched for unlocking since the menu opened (not stored)
    int totalAdsRequired = 3;
    eng::WeakRef<eng::Text> adsWatchedText;  // "1 OF 3"
    eng::WeakRef<eng::Image> ButtonImage;    // white while ads are needed, green once earned
    eng::WeakRef<::LevelButtonsMenu> LevelButtonsMenu;

    void OnClickUI();
    void OnGetAdReward(RewardAdType purpose);
    void OnRewardDismissed(RewardAdType purpose);
    // Opens the first locked level and runs `action` with its index; with none, the
    // toast and nothing else. Answers whether a level was opened.
    bool UnlockLastLockedLevel(const std::function<void(int)>& action);
    void UnlockLastLevelByAds();
    void UpdateUI();
    void RegisterListeners();
    void RemoveAdListener();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    LevelManager* Manager();
    void Toast(const std::string& text);
    void UnlockWithGems();

    RewardAdSubscription ads_;
};
