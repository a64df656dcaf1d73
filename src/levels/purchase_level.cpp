/*
 * A click on the unlock button shows a rewarded ad, uses up watched ads or spends gems, depending
 * on UnlockWithAds and the counter, and the level to open is the index the LevelManager reports.
 * Ad results return as callbacks that only raise the counter or show a toast, so the unlock itself
 * waits for a further click once enough ads are counted. Both ways of paying ask for a locked
 * level before anything is taken.
 */
#include "levels/purchase_level.h"

#include <exception>
#include <string>

#include "levels/level_buttons_menu.h"
#include "levels/level_manager.h"
#include "levels/menu_actions.h"
#include "persistence/storage_service.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "services/app_lovin_ad_data.h"
#include "shop/currency_ui.h"
#include "shop/gem_wallet.h"
#include "ui/toast_system.h"
#include "ui/ui_service.h"

void PurchaseLevel::Awake() {
    if (auto* button = gameObject().GetComponent<eng::Button>()) button->onClick.AddListener(this, [this] { OnClickUI(); });
}

void PurchaseLevel::Start() {
    if (!toastManager) toastManager = ToastSystem::Current();
    if (!storageManager) storageManager = StorageService::Instance();
    Manager();
    // Attached at once and exactly once: an ad shown from this button freezes game
    // time, so a listener attached later on game time could miss its reward.
    if (UnlockWithAds) RegisterListeners();
    UpdateUI();
    CurrencyUI::Refresh();
}

// The ad callbacks capture this, so they are detached before the object goes away.
void PurchaseLevel::OnDestroy() { RemoveAdListener(); }

void PurchaseLevel::RegisterListeners() {
    ads_.Attach(
        this, "PurchaseLevel", [this](RewardAdType t) { OnGetAdReward(t); },
        [this](RewardAdType t) { OnRewardDismissed(t); });
}

void PurchaseLevel::RemoveAdListener() { ads_.Detach(); }

// The reference is weak, so an empty one is looked up again on each call. The result can still be
// null, and callers have to allow for that.
LevelManager* PurchaseLevel::Manager() {
    if (!levelManager) levelManager = LevelManager::Instance();
    return levelManager.get();
}

void PurchaseLevel::Toast(const std::string& text) { MenuActions::Toast(toastManager, text, "PurchaseLevel"); }

void PurchaseLevel::UpdateUI() {
    if (UnlockWithAds) {
        if (eng::Text* t = adsWatchedText.get())
            t->text = std::to_string(currentWatchedAds) + " OF " + std::to_string(totalAdsRequired);
        if (eng::Image* image = ButtonImage.get()) {
            // Red and blue drop to 0 once the count is reached: 2 of 3 gives white (1, 1, 1), 3 of
            // 3 gives green (0, 1, 0).
            const float c = currentWatchedAds < totalAdsRequired ? 1.0f : 0.0f;
            image->color = {c, 1.0f, c, 1.0f};
        }
    }
    if (::LevelButtonsMenu* menu = LevelButtonsMenu.get()) menu->UpdateButtons();
}

void PurchaseLevel::OnClickUI() {
    LevelManager* m = Manager();
    if (!m) {
        eng::Log::Error("PurchaseLevel: there is no LevelManager; no level can be unlocked");
        return;
    }
    // Nothing to open: no ad is shown and nothing is spent.
    if (m->GetLastLockedLevelIndex() < 0) {
        Toast(kAllUnlockedToast);
        UpdateUI();
        return;
    }
    if (UnlockWithAds) {
        if (currentWatchedAds < totalAdsRequired) {
            // A reward earned while detached would never reach the counter, so attaching is tried
            // again here, and if it fails the toast replaces the ad.
            if (!ads_.attached()) RegisterListeners();
            AppLovinAdData* ad = RewardAdSubscription::RewardedEntry();
            if (!ad || !ad->IsAdReady() || !ads_.attached())
                Toast(kNoAdToast);
            else
                ad->ShowRewardAd(RewardAdType::PurchaseLevel);
        } else {
            // With 3 of 3 already watched, this click opens the level and shows no ad.
            UnlockLastLevelByAds();
        }
    } else {
        UnlockWithGems();
    }
    UpdateUI();
    CurrencyUI::Refresh();
}

// Relies on OnClickUI having found a manager and a locked level; neither is checked again here.
void PurchaseLevel::UnlockWithGems() {
    // A balance that cannot be read throws here: nothing is opened or paid.
    if (GemWallet::Balance() < requiredCurrency) {
        UIService* ui = uiService.get();
        if (ui && ui->GetTogglableUIByType(UIType::BuyGems))
            ui->LoadUIByType(UIType::BuyGems);
        else
            Toast(kNotEnoughGemsToast);
        return;
    }
    LevelManager* m = Manager();
    const int index = m->GetLastLockedLevelIndex();
    // The level opens and the gems go in one storage group: neither lands alone.
    try {
        GemWallet::Spend(requiredCurrency, [&] { m->OpenLevel(index); });
    } catch (...) {
        // The store kept neither; the manager's memory follows it.
        if (index >= 0 && index < static_cast<int>(m->levelStates.size()))
            m->levelStates[static_cast<size_t>(index)] = LevelState::Lock;
        // Rethrown so that the success toast below is not shown for a level that stayed locked.
        throw;
    }
    // Indexes start at 0 and level names at 1: index 4 is announced as "Level 5".
    Toast("Level " + std::to_string(index + 1) + " Is Now Unlocked!");
}

void PurchaseLevel::UnlockLastLevelByAds() {
    // Subtracting instead of resetting keeps surplus views: 4 watched with 3 required leaves 1 for
    // the next level.
    if (UnlockLastLockedLevel([this](int index) { Toast("Level " + std::to_string(index + 1) + " Is Now Unlocked!"); }))
        currentWatchedAds -= totalAdsRequired;  // used up only by an unlock that happened
}

bool PurchaseLevel::UnlockLastLockedLevel(const std::function<void(int)>& action) {
    LevelManager* m = Manager();
    // A missing manager is treated like no locked level: -1, the toast and false.
    const int index = m ? m->GetLastLockedLevelIndex() : -1;
    if (index < 0) {
        Toast(kAllUnlockedToast);
        return false;
    }
    m->OpenLevel(index);
    if (action) action(index);
    return true;
}

void PurchaseLevel::OnGetAdReward(RewardAdType purpose) {
    // Rewards for other purposes must not count toward an unlock.
    if (purpose != RewardAdType::PurchaseLevel) return;
    ++currentWatchedAds;
    UpdateUI();
    CurrencyUI::Refresh();
}

void PurchaseLevel::OnRewardDismissed(RewardAdType purpose) {
    if (purpose != RewardAdType::PurchaseLevel) return;
    Toast(kClosedEarlyToast);
}
