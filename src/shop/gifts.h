#pragma once
// The gifts of special outfit skins: the first-week, last-level and notification
// skins (SpacialOccasionGifts) and the premium skin (PremiumSkinGift). A gift is
// granted at most once: only while its item is not owned; the shop's stored state
// keeps it owned afterwards.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/date_time.h"
#include "platform/core/weak_ref.h"

class ShopManager;
class TimeManager;
class ToastSystem;

namespace Gifts {
// Whether the shop owns the item `itemId` (false when it has none).
bool IsOwned(ShopManager& shop, int itemId);
// Owns the item (Purchased), stores and reloads the shop, refreshes its buttons and
// pieces, and pushes `toast`. False (nothing changed) when it is owned already or the
// shop has no such item; a failed write is logged and changes nothing.
bool Grant(ShopManager& shop, int itemId, const std::string& toast, ToastSystem* toasts);
}  // namespace Gifts

class SpacialOccasionGifts : public eng::Behaviour {
public:
    static constexpr const char* kFirstDayToast =
        "🎉 Congrats! You've earned a special skin for downloading on July 1st Week! 🎁";
    static constexpr const char* kLastDayToast = "🎉 Congrats! You've earned a special skin for completing last level! 🎁";
    static constexpr const char* kNotificationToast = "Congrats! You've earned a special skin for Enabling notifications! 🎁";
    static constexpr float kDelay = 2.0f;  // after the scene's first trusted time

    eng::WeakRef<TimeManager> timeManager;  // the scene's, found when it starts
    eng::WeakRef<ShopManager> shopManager;
    eng::WeakRef<ToastSystem> toastManager;
    int firstDayGift = -1;          // item ids
    int lastDayGift = -1;
    int NotificationGiftData = -1;
    eng::DateTime targetDay{2024, 7, 1};  // first day of the event month
    int TotalAvailableDays = 7;

    void FirstDay();
    void LastDay();
    void NotificationGift();
    // The allow-notifications control: grants at once when allowed, else asks.
    void NotificationRequest();
    void AfterNotificationGrantedEvent();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    ToastSystem* Toasts();
};

class PremiumSkinGift : public eng::Behaviour {
public:
    static constexpr const char* kToast = "🎉 Congrats! You've Earned a Special Skin for Becoming Premium Member! 🎁";

    eng::WeakRef<ShopManager> shopManager;
    eng::WeakRef<ToastSystem> toastManager;
    int skinDataObject = -1;  // the premium skin's item id

    void UnlockGift();

protected:
    // Every player is a premium member: the gift is given at the first start.
    void Start() override;
};
