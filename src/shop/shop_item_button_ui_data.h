#pragma once
// One item button of the outfit shop: shows the item's state (worn, owned with an
// equip control, or its price) and on a click buys, wears or, for a special item,
// says how it is obtained. An item priced in advertisements with too few watched
// offers a rewarded advertisement (purpose Regular: the ad layer counts it).
//
//   ShopItemButtonUIData::UpdateButtons(manager) refreshes every button of the shop.
#include <memory>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/color.h"
#include "shop/shop_item.h"

namespace eng {
class Image;
class Object;
class Text;
class ParticleEffect;
}  // namespace eng
class AppLovinAdData;
class ShopManager;
class ToastSystem;
class UIService;

class ShopItemButtonUIData : public eng::Behaviour {
public:
    static constexpr const char* kAlreadyEquipped = "Item is Already Equipped";
    static constexpr const char* kBuySound = "Buy";
    static constexpr const char* kNoMoneySound = "NoMoney";
    static constexpr const char* kEquipSound = "Equip";
    static constexpr const char* kNoAd = "No ad is ready yet. Try again in a moment.";

    ShopItemDataObject ItemDataObj;
    ShopItem Item;  // the shop's item of ItemDataObj.id, fetched again on each use
    eng::WeakRef<ShopManager> shopManager;
    eng::WeakRef<ToastSystem> toastSystem;
    eng::WeakRef<eng::Object> EquippedUI;
    eng::WeakRef<eng::Object> PurchaseUI;
    eng::WeakRef<eng::Object> EquipUI;
    eng::WeakRef<eng::Text> priceText;
    eng::WeakRef<eng::Object> GemsIcon;
    eng::WeakRef<eng::Object> AdIcon;  // shown for a price in advertisements (optional)
    // The plate behind the price: full colour when the gems cover it, dimmed when not.
    eng::WeakRef<eng::Image> PricePlate;
    eng::Color PricePlateColor{0.98f, 0.66f, 0.13f, 1.0f};
    eng::WeakRef<eng::ParticleEffect> switchParticle;
    bool isSpecialItem = false;
    std::string specialItemMsg;
    std::string specialItemMsgToast;
    bool SpecialItemHavePurchaseEvent = false;
    eng::Event<> OnSpatialItemPurchaseEvent;
    eng::WeakRef<UIService> uiService;

    // Fetches the item again and shows its state.
    void UpdateItem();
    void OnClick();

    static void UpdateButtons(ShopManager& manager);

protected:
    void Awake() override;  // binds OnClick to a Button on the same object
    void Start() override;
    void OnEnable() override;

private:
    void Toast(const std::string& message);
    void Play(const char* sound);
    void TakeServices();

    std::weak_ptr<AppLovinAdData> rewardAdDataReg_;
};
