#pragma once
// One gun on the between-waves screen: the card buys the gun with the run's coins,
// puts an owned gun into a hand, or upgrades the held gun to its next level. The
// rules, prices and toasts are the gun loadout's (GunManager); the card chooses
// which operation to call and shows the result: a view per gun state, the stars of
// the gun's level, the price (or the max-level label), the damage per second and
// the picture of the current level.
//
// [SECTION] Records
// [SECTION] GunCard
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/color.h"
#include "player/gun_data.h"
#include "player/gun_manager.h"

namespace eng {
class Image;
class Object;
class Text;
}  // namespace eng

// [SECTION] Records

// The view of a card shown in one gun state. At most one view per state.
struct GunCardUITransform {
    GunState State = GunState::NotPurchased;
    eng::WeakRef<eng::Object> UITransform;
};

// [SECTION] GunCard

class GunCard : public eng::Behaviour {
public:
    static constexpr const char* kTapToEquip = "Tap To Equip";
    static constexpr const char* kDuplicateViews = "Duplicate State for UI Transform has been found!";

    GunRef Gun;                                // the gun this card sells
    eng::WeakRef<GunManager> gunManager;       // GunManager::Instance() when unset
    GunState CurrentGunState = GunState::NotPurchased;  // as last read from the loadout
    int CurrentGunLevel = 0;                   // filled stars: 0 when not owned, else level + 1
    eng::WeakRef<eng::Image> FillStars;        // the star bar
    float SpaceNeededForOneStarFill = 0.2f;    // fill per star: five stars fill the bar
    float CurrentStarFillAmount = 0.0f;
    eng::WeakRef<eng::Text> DPSText;           // damage per second, two decimals
    eng::WeakRef<eng::Object> CoinIconUI;      // coin icon beside the price
    eng::WeakRef<eng::Text> PriceText;         // price or "Tap To Equip"
    eng::WeakRef<eng::Text> maxLevel;          // the max-level label
    std::vector<GunCardUITransform> GunCardUITransforms;  // one view per gun state
    eng::WeakRef<eng::Image> Art;              // the current level's picture
    eng::WeakRef<eng::Text> NameText;          // the gun's name
    eng::WeakRef<eng::Text> HandText;          // which hand holds the gun ("LEFT HAND"), when held
    eng::Color PricePlateColor{0.98f, 0.66f, 0.13f, 1.0f};  // the BUY and UPGRADE plates when payable

    // The card's button: upgrade the held gun, equip the owned one, or buy it; then
    // every card shows the new loadout.
    void OnClick();
    // Refreshes every active card of the scene (inactive ones refresh when shown).
    static void UpdateAllGunCards(eng::Engine& engine);
    // State, views, stars, price, damage per second and picture, in this order.
    void UpdateCardData();
    void UpdateCurrentGunState();
    void UpdateCardUITransforms();
    void FillCardStars();
    void UpdateGunPrice();
    void UpdateDPSText();
    void UpdateArt();
    void SetPriceText(const std::string& text);
    // The price and the current view's plate: bright when the run's coins cover it.
    void ShowAffordability(bool payable);

protected:
    void Awake() override;  // binds OnClick to a Button on the same object
    void Start() override;  // checks the views, then refreshes every card
    void OnEnable() override;  // a card shown again shows what changed meanwhile
    void OnDestroy() override;

private:
    GunManager* Loadout();
    void CheckViews() const;
    eng::WeakRef<GunManager> listeningTo_;
};
