/*
 * Shows one shop item on its button and carries out the click on it. The button holds the item's
 * design data and asks ShopManager for the current record on each refresh and click, so changes
 * made through other buttons are seen. OnClick branches on that record's state, then refreshes the
 * shop's buttons and outfit pieces, after a refusal or a caught failure too. Toasts, ads and
 * dialogs are reached through weak references that are tested before use.
 */
#include "shop/shop_item_button_ui_data.h"

#include <exception>

#include <fmt/format.h>

#include "audio/sfx_service.h"
#include "persistence/storage_service.h"
#include "persistence/stored_counter.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/presentation/particle_effect.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "services/app_lovin_ad_data.h"
#include "shop/currency_utils.h"
#include "shop/gem_wallet.h"
#include "shop/shop_item_object_holder.h"
#include "shop/shop_manager.h"
#include "shop/stored_balance.h"
#include "ui/affordability.h"
#include "ui/reward_ad_subscription.h"
#include "ui/toast_system.h"
#include "ui/ui_service.h"

namespace {

// Does nothing for an empty reference, so a button can be built without some of the controls, such
// as AdIcon.
void SetActive(const eng::WeakRef<eng::Object>& ref, bool on) {
    if (eng::Object* o = ref.get()) o->SetActive(on);
}

}  // namespace

void ShopItemButtonUIData::Awake() {
    if (auto* button = gameObject().GetComponent<eng::Button>()) button->onClick.AddListener(this, [this] { OnClick(); });
}

void ShopItemButtonUIData::Start() {
    TakeServices();
    UpdateItem();
}

void ShopItemButtonUIData::OnEnable() {
    TakeServices();
    UpdateItem();
}

void ShopItemButtonUIData::TakeServices() {
    // When no entry is found the earlier reference is kept. OnClick tries again if it has expired.
    if (AppLovinAdData* entry = RewardAdSubscription::RewardedEntry()) rewardAdDataReg_ = entry->weak_from_this();
}

void ShopItemButtonUIData::UpdateItem() {
    ShopManager* manager = shopManager.get();
    const ShopItem* item = manager ? manager->GetShopItem(ItemDataObj.id) : nullptr;
    // Without a shop or a matching item the controls stay as they were.
    if (!item) return;
    Item = *item;
    const ShopItemState s = Item.state;
    // The three tests exclude one another, so one of the three views is on at a time. The code
    // after them deals with the price, which matters only while the item is not owned.
    SetActive(EquippedUI, s == ShopItemState::Equipped);
    SetActive(EquipUI, s == ShopItemState::Purchased);
    SetActive(PurchaseUI, s == ShopItemState::UnPurchased);
    if (s != ShopItemState::UnPurchased) return;
    eng::Text* label = priceText.get();
    const bool ads = ItemDataObj.UsedCurrency == UsedCurrencyType::RewardAds;
    if (isSpecialItem) {
        SetActive(GemsIcon, false);
        SetActive(AdIcon, false);
        if (label) label->text = specialItemMsg;
        // Passed as payable because the gem balance has no bearing on a special item.
        affordability::Show(label, PricePlate.get(), true, PricePlateColor);
    } else if (ads) {
        SetActive(GemsIcon, false);
        SetActive(AdIcon, true);
        // With 2 ads watched and a price of 5 the label reads "ADS 2/5".
        const int watched = StoredCounter(StorageCommonKeyType::RewardAd).Shown();
        if (label) label->text = fmt::format("ADS {}/{}", watched, ItemDataObj.price);
        affordability::Show(label, PricePlate.get(), true, PricePlateColor);  // paid by watching
    } else {
        SetActive(GemsIcon, true);
        SetActive(AdIcon, false);
        if (label) label->text = CurrencyUtils::FormatPrice(ItemDataObj.price);
        bool payable = false;
        try {
            payable = affordability::CanPay(GemWallet::Balance(), ItemDataObj.price);
        } catch (const GemWalletError&) {
            // An unreadable balance pays for nothing: the price shows short.
        }
        affordability::Show(label, PricePlate.get(), payable, PricePlateColor);
    }
}

void ShopItemButtonUIData::Toast(const std::string& message) {
    // Looks for the current toast system when the reference is empty; if there is none, the
    // message goes to the log instead.
    if (!toastSystem) toastSystem = ToastSystem::Current();
    if (ToastSystem* t = toastSystem.get())
        t->PushToast(message);
    else
        eng::Log::Info(message);
}

void ShopItemButtonUIData::Play(const char* sound) {
    if (SFXService* sfx = SFXService::Instance()) sfx->Play(sound);
}

void ShopItemButtonUIData::OnClick() {
    ShopManager* manager = shopManager.get();
    ShopItem* item = manager ? manager->GetShopItem(ItemDataObj.id) : nullptr;
    // Returning here also guarantees a non-null manager for the refresh at the end of the method.
    if (!item) {
        eng::Log::Errorf("ShopItemButtonUIData '{}': the shop has no item {}", gameObject().name(), ItemDataObj.id);
        Toast(ShopItem::kSomethingWentWrong);
        return;
    }
    std::string message;
    try {
        switch (item->state) {
            case ShopItemState::Equipped:
                // A click on a worn item applies the rule again, which also fills empty slots and
                // stores the state.
                manager->ApplyEquipRule(*item);
                Toast(kAlreadyEquipped);
                Play(kEquipSound);
                if (auto* fx = switchParticle.get()) fx->Play();
                break;
            case ShopItemState::Purchased:
                // The result needs no test: for an item in state Purchased, Equip either returns
                // true or throws.
                item->Equip(*manager, message);
                Toast(message);
                Play(kEquipSound);
                if (auto* fx = switchParticle.get()) fx->Play();
                break;
            case ShopItemState::UnPurchased:
                // Tested before the currency, so a special item never reaches Purchase from here,
                // whatever its price.
                if (isSpecialItem) {
                    Toast(specialItemMsgToast);
                    if (SpecialItemHavePurchaseEvent) OnSpatialItemPurchaseEvent.Invoke();
                } else if (ItemDataObj.UsedCurrency == UsedCurrencyType::RewardAds) {
                    // With a price of 5, a count of 4 offers another ad and a count of 5 goes on
                    // to Purchase.
                    if (StoredCounter(StorageCommonKeyType::RewardAd).Shown() < ItemDataObj.price) {
                        if (rewardAdDataReg_.expired()) TakeServices();
                        // The locked pointer keeps the entry alive for the readiness test and the
                        // showing.
                        auto entry = rewardAdDataReg_.lock();
                        if (entry && entry->IsAdReady())
                            entry->ShowRewardAd(RewardAdType::Regular);
                        else
                            Toast(kNoAd);
                    } else {
                        if (item->Purchase(*manager, message)) Play(kBuySound);
                        Toast(message);
                    }
                } else {
                    // The item is known to be unowned here, so false can only mean a short
                    // balance. That is why a refusal opens the gems dialog.
                    const bool bought = item->Purchase(*manager, message);
                    Play(bought ? kBuySound : kNoMoneySound);
                    Toast(message);
                    if (!bought)
                        if (UIService* ui = uiService.get()) ui->LoadUIByType(UIType::BuyGems);
                }
                break;
        }
    } catch (const std::exception& e) {
        // Purchase and Equip restore the states before they rethrow, so after their failure the
        // refresh below shows what was worn before the click.
        eng::Log::Errorf("ShopItemButtonUIData '{}': item {} failed ({})", gameObject().name(), ItemDataObj.id, e.what());
        Toast(ShopItem::kSomethingWentWrong);
    }
    // Wearing one item can take others off and put defaults on, so refreshing this button alone
    // would leave other buttons and pieces showing old states.
    UpdateButtons(*manager);
    ShopItemObjectHolder::UpdateAllOutfit(*manager);
}

void ShopItemButtonUIData::UpdateButtons(ShopManager& manager) {
    for (const auto& ref : manager.shopItemButtons)
        if (ShopItemButtonUIData* b = ref.get()) b->UpdateItem();
}
