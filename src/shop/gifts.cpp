/*
 * Hands out gift skins by marking a shop item as purchased, storing that, and telling the player
 * with a toast. The occasion gifts take three paths into the same grant: the date and last-level
 * checks run a short delay after the scene's time is known, and the notification gift follows the
 * permission. The premium gift is tried as soon as its object starts. Each path asks the shop
 * about ownership first, so the stored item state is the record of what was given.
 */
#include "shop/gifts.h"

#include <exception>

#include "levels/level_manager.h"
#include "platform/core/log.h"
#include "platform/notifications/notification_service.h"
#include "services/time_manager.h"
#include "shop/shop_item_button_ui_data.h"
#include "shop/shop_item_object_holder.h"
#include "shop/shop_manager.h"
#include "ui/toast_system.h"

// [SECTION] Granting

namespace {

// Searches by id and returns a pointer into the shop's own list, so a change made through it
// changes the shop. It is valid only while that list is not rebuilt; the first match wins if an id
// occurs twice.
ShopItem* FindItem(ShopManager& shop, int itemId) {
    for (ShopItem& i : shop.ShopItems)
        if (i.id == itemId) return &i;
    return nullptr;
}

}  // namespace

bool Gifts::IsOwned(ShopManager& shop, int itemId) {
    const ShopItem* item = FindItem(shop, itemId);
    return item && item->IsOwned();
}

bool Gifts::Grant(ShopManager& shop, int itemId, const std::string& toast, ToastSystem* toasts) {
    ShopItem* item = FindItem(shop, itemId);
    if (!item) {
        eng::Log::Errorf("Gifts: the gift names item {}, which the shop does not have", itemId);
        return false;
    }
    // An owned item is refused before any write or toast, so a repeated call does not announce the
    // gift again.
    if (item->IsOwned()) return false;
    // The state must change before the save, which takes no argument and stores what the shop
    // holds at that moment.
    item->state = ShopItemState::Purchased;
    try {
        shop.SaveShopDataToMemory();
    } catch (const std::exception& e) {
        // Undoes the change in memory. If the item stayed Purchased, the ownership check would
        // refuse the next attempt in this session although nothing was stored.
        item->state = ShopItemState::UnPurchased;
        eng::Log::Errorf("Gifts: item {} could not be stored ({}); it is given at a later start", itemId, e.what());
        return false;
    }
    // Reloading comes after the successful save, and the buttons and outfit pieces are refreshed
    // from the reloaded shop. The item pointer is not used past this point, because the reload may
    // replace the list's contents.
    shop.UpdateShopDataFromMemory();
    ShopItemButtonUIData::UpdateButtons(shop);
    ShopItemObjectHolder::UpdateAllOutfit(shop);
    if (toasts)
        toasts->PushToast(toast);
    else
        ToastSystem::PushToCurrentScene(toast);
    return true;
}

// [SECTION] Occasion skins

void SpacialOccasionGifts::Start() {
    if (!timeManager) timeManager = engine().FindObjectOfType<TimeManager>(/*includeInactive=*/true);
    // This gift depends on the permission alone, so it does not wait for the time as the other two
    // do.
    NotificationGift();
    auto schedule = [this] {
        Invoke("FirstDay", kDelay, [this] { FirstDay(); });
        Invoke("LastDay", kDelay, [this] { LastDay(); });
    };
    if (TimeManager* tm = timeManager.get()) {
        // A time that came before this start is not raised again: go on from it.
        if (tm->isUpdatedAtLeastOnce)
            schedule();
        else
            tm->OnTimeUpdatedForFirstTime.AddListener(this, schedule);
    } else {
        eng::Log::Warning("SpacialOccasionGifts: the scene has no TimeManager; the first-week gift waits for one");
    }
}

void SpacialOccasionGifts::OnDestroy() {
    // The listener captures this object, so it has to be taken off before the object goes away.
    if (TimeManager* tm = timeManager.get()) tm->OnTimeUpdatedForFirstTime.RemoveAllListeners(this);
}

ToastSystem* SpacialOccasionGifts::Toasts() {
    if (!toastManager) toastManager = ToastSystem::Current();
    return toastManager.get();
}

void SpacialOccasionGifts::FirstDay() {
    TimeManager* tm = timeManager.get();
    ShopManager* shop = shopManager.get();
    // Both references are weak and are read again here, since the call arrives after a delay and
    // either object may be gone by then.
    if (!tm || !shop) return;
    eng::DateTime today;
    try {
        today = tm->GetCurrentDateTime().Date();
    } catch (const std::exception&) {
        return;  // no trusted time at this start: tried again at the next one
    }
    // Both sides are cut to their date, so the hour of the day does not count. With a target of 1
    // July, 5 July gives 4 days, which is within the 7 available; 9 July gives 8 and the gift is
    // no longer offered.
    const int64_t days = (today.ToUnixMilliseconds() - targetDay.Date().ToUnixMilliseconds()) / 86'400'000;
    if (days <= TotalAvailableDays && !Gifts::IsOwned(*shop, firstDayGift))
        Gifts::Grant(*shop, firstDayGift, kFirstDayToast, Toasts());
}

void SpacialOccasionGifts::LastDay() {
    LevelManager* levels = LevelManager::Instance();
    ShopManager* shop = shopManager.get();
    // The empty check also protects the call to back() below, which needs at least one level.
    if (!levels || !shop || levels->levelStates.empty()) return;
    if (levels->levelStates.back() == LevelState::UnlockAndCompleted && !Gifts::IsOwned(*shop, lastDayGift))
        Gifts::Grant(*shop, lastDayGift, kLastDayToast, Toasts());
}

void SpacialOccasionGifts::NotificationGift() {
    ShopManager* shop = shopManager.get();
    if (!shop || Gifts::IsOwned(*shop, NotificationGiftData)) return;
    // At start the permission is only read. The player is asked in NotificationRequest, not here.
    if (eng::DesktopNotifications::Of(engine()).permission() == eng::NotificationPermission::Granted)
        AfterNotificationGrantedEvent();
}

void SpacialOccasionGifts::NotificationRequest() {
    eng::NotificationService& service = eng::DesktopNotifications::Of(engine());
    if (service.permission() == eng::NotificationPermission::Granted) {
        AfterNotificationGrantedEvent();
        return;
    }
    // The answer may come frames later (the dialog); the gift follows it at once.
    service.RequestPermission([self = eng::WeakRef<SpacialOccasionGifts>(this)](bool granted) {
        if (SpacialOccasionGifts* gifts = self.get(); gifts && granted) gifts->AfterNotificationGrantedEvent();
    });
}

void SpacialOccasionGifts::AfterNotificationGrantedEvent() {
    ShopManager* shop = shopManager.get();
    // Ownership is checked again here because this is reached from the start, from the control and
    // from a late answer, and an earlier one may already have granted the gift.
    if (shop && !Gifts::IsOwned(*shop, NotificationGiftData))
        Gifts::Grant(*shop, NotificationGiftData, kNotificationToast, Toasts());
}

// [SECTION] Premium skin

void PremiumSkinGift::Start() { UnlockGift(); }

void PremiumSkinGift::UnlockGift() {
    ShopManager* shop = shopManager.get();
    if (!shop || Gifts::IsOwned(*shop, skinDataObject)) return;
    if (!toastManager) toastManager = ToastSystem::Current();
    Gifts::Grant(*shop, skinDataObject, kToast, toastManager.get());
}
