#pragma once
// The outfit shop screen of the menu (screen type Shop): the gem balance, a 2D
// preview of the hero in what is worn, and three panels: the outfits for sale (hats,
// shirts, trousers, skins), the gift skins, and the permanent upgrades. With it come
// the shop itself (ShopManager), the refresh after a watched ad, the gifts (daily
// gems, occasion skins, the premium skin) and the get-more-gems dialog.
//
// Stable object names (scripts, tests): "ShopScreen", "ShopCloseButton",
// "CommonSkinsButton", "SpecialSkinsButton", "UpgradePanelButton", the panels
// "CommonSkinsPanel", "SpecialSkinsPanel", "UpgradePanel", the items "ShopItem<id>",
// the upgrades "Upgrade<id>", the preview "OutfitPreview" (pieces "Preview<id>"),
// "ShopGemsText", and the dialog's "BuyGemsScreen", "WatchAdForGemsButton",
// "BuyGemsCloseButton".
#include <optional>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/weak_ref.h"
#include "shop/outfit_catalogue.h"
#include "shop/shop_ui_manager.h"
#include "upgrades/upgrade_data_object.h"

namespace eng {
class Text;
}
struct SceneUI;
class GemsEveryDay;
class PurchaseGems;
class ShopManager;
class SpacialOccasionGifts;
class PremiumSkinGift;
class UIService;

// The screen's root: the worn-items line follows the shop while it shows; the gem
// text is one of the scene's gem counters (CurrencyUIDataHolder).
class ShopScreen : public eng::Behaviour {
public:
    eng::WeakRef<ShopManager> shopManager;
    eng::WeakRef<ShopUiManager> panels;
    eng::WeakRef<UIService> uiService;
    eng::WeakRef<eng::Text> gemsText;
    eng::WeakRef<eng::Text> wornText;

    void Close();

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    std::vector<int> shownStates_;
};

struct ShopScreenParts {
    ShopScreen* screen = nullptr;
    ShopManager* shop = nullptr;
    ShopUiManager* panels = nullptr;
    PurchaseGems* buyGems = nullptr;
    GemsEveryDay* dailyGems = nullptr;
    SpacialOccasionGifts* gifts = nullptr;
    PremiumSkinGift* premium = nullptr;
};

// Builds it all in the menu scene (inside its build), the screen and the dialog
// hidden and registered with the scene's UIService.
ShopScreenParts BuildShopScreen(eng::Engine& engine, const SceneUI& ui, const OutfitCatalogue& catalogue,
                                const std::vector<UpgradeDataObject>& upgrades);

// Opens the shop screen of the current scene: on `panel`, or without one on the
// special skins when only they are worn, else the outfits (the menu's buttons).
// False when the scene has no shop screen.
bool OpenShop(std::optional<ShopUiManager::Panel> panel = std::nullopt);
