/*
 * Notes a Regular ad reward in a flag and refreshes the shop item and upgrade buttons from the
 * next LateUpdate.
 */
#include "shop/shop_button_update_after_ad_reward.h"

#include "shop/shop_item_button_ui_data.h"
#include "shop/shop_manager.h"
#include "upgrades/upgrade_ui_button.h"

void ShopButtonUpdateAfterAdReward::Start() {
    if (!shopManager) shopManager = engine().FindObjectOfType<ShopManager>(/*includeInactive=*/true);
    reward_.Attach(this, "ShopButtonUpdateAfterAdReward", [this](RewardAdType t) { OnReward(t); });
}

void ShopButtonUpdateAfterAdReward::OnReward(RewardAdType type) {
    if (type == RewardAdType::Regular) pending_ = true;
}

void ShopButtonUpdateAfterAdReward::LateUpdate() {
    if (!pending_) return;
    // Cleared before the refresh, so several rewards noted before one LateUpdate cause a single
    // refresh.
    pending_ = false;
    if (ShopManager* shop = shopManager.get()) ShopItemButtonUIData::UpdateButtons(*shop);
    UpgradeUIButton::UpdateAllUI();
}

void ShopButtonUpdateAfterAdReward::OnDestroy() { reward_.Detach(); }
