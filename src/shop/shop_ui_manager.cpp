/*
 * Keeps one of the shop's three panels on show. Enabling the screen picks a panel and passes it to
 * Open, which hands over to that panel's own method. Each of those methods sets the state of all
 * three panels and of the common-skins control, so none depends on what was showing before.
 */
#include "shop/shop_ui_manager.h"

#include "platform/core/object.h"
#include "shop/shop_manager.h"

namespace {

void SetActive(const eng::WeakRef<eng::Object>& ref, bool on) {
    if (eng::Object* o = ref.get()) o->SetActive(on);
}

}  // namespace

void ShopUiManager::OnEnable() {
    // A request made while the screen is already enabled waits here until the next enabling;
    // resetting it lets later openings follow the worn items again.
    if (requested_) {
        Open(*requested_);
        requested_.reset();
        return;
    }
    // With no live shop to ask, the common panel opens.
    ShopManager* shop = shopManager.get();
    Open(shop && shop->IsSpecialSelected() ? Panel::SpecialSkins : Panel::CommonSkins);
}

void ShopUiManager::Open(Panel panel) {
    switch (panel) {
        case Panel::CommonSkins: OpenCommonSkinsPanel(); break;
        case Panel::SpecialSkins: OpenSpecialSkinsPanel(); break;
        case Panel::Upgrades: OpenUpgradePanel(); break;
    }
}

void ShopUiManager::OpenSpecialSkinsPanel() {
    SetActive(commonSkinsPanel, false);
    SetActive(upgradePanel, false);
    SetActive(specialSkinsPanel, true);
    SetActive(commonSkinsButton, true);
    current_ = Panel::SpecialSkins;
}

void ShopUiManager::OpenCommonSkinsPanel() {
    SetActive(specialSkinsPanel, false);
    SetActive(upgradePanel, false);
    SetActive(commonSkinsButton, false);
    SetActive(commonSkinsPanel, true);
    current_ = Panel::CommonSkins;
}

void ShopUiManager::OpenUpgradePanel() {
    SetActive(commonSkinsPanel, false);
    SetActive(specialSkinsPanel, false);
    SetActive(upgradePanel, true);
    SetActive(commonSkinsButton, true);
    current_ = Panel::Upgrades;
}
