/*
 * Joins the gems dialog's buttons to the rewarded ad and to the stored gem balance. Build makes
 * the component on its own object, lays out the panel and registers it hidden; Start then attaches
 * the reward and failure handlers. A click on the watch button asks the ad entry for a showing and
 * gives nothing itself. The gems are added later, in OnReceivedAdsReward, and both handlers end by
 * hiding the dialog.
 */
#include "shop/purchase_gems.h"

#include <exception>

#include "persistence/storage_data.h"
#include "persistence/storage_service.h"
#include "persistence/stored_counter.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "services/app_lovin_ad_data.h"
#include "shop/currency_utils.h"
#include "shop/shop_widgets.h"
#include "shop/stored_balance.h"
#include "ui/scene_ui.h"
#include "ui/toast_system.h"
#include "ui/ui_service.h"

using namespace shop_ui;

void PurchaseGems::Start() {
    reward_.Attach(
        this, "PurchaseGems", [this](RewardAdType t) { OnReceivedAdsReward(t); },
        [this](RewardAdType t) { OnFailedAdsReward(t); });
}

void PurchaseGems::OnDestroy() { reward_.Detach(); }

// Looks the toast system up again when the weak reference is empty. The result can still be null,
// so callers test it before pushing.
ToastSystem* PurchaseGems::Toasts() {
    if (!toastManager) toastManager = ToastSystem::Current();
    return toastManager.get();
}

void PurchaseGems::Display() {
    if (UIService* ui = uiService.get()) ui->LoadUIByType(UIType::BuyGems);
}

void PurchaseGems::Hide() {
    if (UIService* ui = uiService.get()) ui->UnLoadUIByType(UIType::BuyGems);
}

void PurchaseGems::ShowRewardAd() {
    AppLovinAdData* entry = RewardAdSubscription::RewardedEntry();
    // A missing entry and an ad that is not ready are treated alike: the player gets a toast and
    // the dialog stays open for another try.
    if (!entry || !entry->IsAdReady()) {
        if (ToastSystem* t = Toasts()) t->PushToast(kNoAd);
        return;
    }
    entry->ShowRewardAd(RewardAdType::PurchaseGems);
}

void PurchaseGems::OnReceivedAdsReward(RewardAdType purpose) {
    if (purpose != RewardAdType::PurchaseGems) return;
    StoredCounter balance(StorageCommonKeyType::Currency);
    try {
        // Thrown inside the try so that a missing balance takes the same way out as a failed Add:
        // logged, dialog closed, no thanks shown.
        if (!balance.IsStored()) throw std::runtime_error("the gem balance is not stored");
        balance.Add(rewardAdGemsAmount);
    } catch (const std::exception& e) {
        eng::Log::Errorf("PurchaseGems: the {} gems of the ad could not be added ({})", rewardAdGemsAmount, e.what());
        Hide();
        return;
    }
    // Reached only after Add has returned, so the display and the toast never announce gems that
    // were refused with an exception.
    StoredBalance::RefreshGemDisplay();
    if (ToastSystem* t = Toasts())
        t->PushToast("Thanks for Watching Ad. " + CurrencyUtils::FormatPrice(rewardAdGemsAmount) + "  Gems Added");
    Hide();
}

void PurchaseGems::OnFailedAdsReward(RewardAdType purpose) {
    if (purpose != RewardAdType::PurchaseGems) return;
    ToastSystem::PushToCurrentScene(kClosedEarly);
    Hide();
}

PurchaseGems& PurchaseGems::Build(eng::Engine& e, const SceneUI& ui) {
    // The listeners live on an always-active object: the dialog itself is hidden.
    auto& gems = e.CreateObject("PurchaseGems").AddComponent<PurchaseGems>();
    gems.uiService = ui.uiService;
    gems.toastManager = ui.toasts;

    eng::Object& root = Fill(e, "BuyGemsScreen", *ui.canvas);
    AddImage(root, "dim", eng::ImageShape::Rect, {0, 0, 0, 0.7f}, /*raycast=*/true);
    eng::Object& panel = Node(e, "BuyGemsPanel", root, {0.5f, 0.5f}, {860, 760}, {0, 0});
    AddImage(panel, "panel", eng::ImageShape::RoundedPanel, kPanel, /*raycast=*/true);
    Label(e, "BuyGemsTitle", panel, "MORE GEMS", 72, {0.5f, 1.0f}, {800, 120}, {0, -90}, eng::TextAnchor::MiddleCenter,
          kGold);
    eng::Object& gem = Node(e, "BuyGemsIcon", panel, {0.5f, 0.5f}, {180, 180}, {0, 90});
    AddIcon(gem, "gem", IconFile(IconFamily::Offer, "FreeGems"));
    // The offer, the credit and the thanks toast all use rewardAdGemsAmount, so changing the
    // constant keeps them in step.
    Label(e, "BuyGemsText", panel,
          "Watch an ad to get " + CurrencyUtils::FormatPrice(rewardAdGemsAmount) + " gems", 44, {0.5f, 0.5f},
          {780, 100}, {0, -60});
    auto& watch = MakeButton(e, "WatchAdForGemsButton", panel, "WATCH AD", {0.5f, 0.0f}, {560, 150}, {0, 130}, kAd, 56);
    watch.onClick.AddListener(&gems, [&gems] { gems.ShowRewardAd(); });
    auto& close = MakeButton(e, "BuyGemsCloseButton", panel, "", {1.0f, 1.0f}, {110, 110}, {-30, -30}, kClose, 48, eng::ImageShape::Cross);
    close.onClick.AddListener(&gems, [&gems] { gems.Hide(); });

    // Display and Hide name the dialog by UIType::BuyGems alone, so root has to be registered
    // under that type. The scene must already have its UIService here.
    ui.uiService->TogglableUis.push_back({&root, UIType::BuyGems});
    root.SetActive(false);
    return gems;
}
