/*
 * Drives one gun's card from the loadout. A click re-reads the gun's state, calls the matching
 * loadout operation and then refreshes the active cards, since a purchase or equip can change what
 * other cards show. The same refresh runs when the loadout reports a change and when a card is
 * shown again. UpdateCurrentGunState goes first in it: it resolves gunManager and sets
 * CurrentGunState, which the later steps read without resolving them again.
 */
#include "shop/gun_card.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <string>

#include "persistence/string_extensions.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "player/run_link.h"
#include "shop/currency_utils.h"
#include "ui/affordability.h"

namespace {

// Accepts null, so callers can pass unset references directly, and calls SetActive only on a real
// change.
void Show(eng::Object* o, bool shown) {
    if (o && o->activeSelf() != shown) o->SetActive(shown);
}

// "0.00" with the device's decimal separator.
std::string TwoDecimals(float v) {
    // With a comma as separator, 12.5 becomes "12.50" and then "12,50". Replacing by position also
    // works for a separator longer than one character.
    std::string text = fmt::format("{:.2f}", v);
    const std::string& separator = Vantorel::CommonTools::NumberFormat::Device().decimalSeparator;
    if (const size_t dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, separator);
    return text;
}

}  // namespace

void GunCard::Awake() {
    if (auto* button = gameObject().GetComponent<eng::Button>()) button->onClick.AddListener(this, [this] { OnClick(); });
}

void GunCard::Start() {
    CheckViews();
    UpdateCurrentGunState();
    // The loadout tells every change (a purchase from another card, a restored run).
    if (GunManager* guns = Loadout()) {
        // An inactive card skips the event because OnEnable refreshes it when it is shown again.
        guns->onGunsChanged.AddListener(this, [this] {
            if (gameObject().activeInHierarchy()) UpdateCardData();
        }, "gun card");
        // Kept apart from gunManager, which is public and can be reassigned: OnDestroy must
        // unsubscribe from the loadout that was actually joined.
        listeningTo_ = guns;
    }
    UpdateAllGunCards(engine());
}

void GunCard::OnEnable() {
    // Before Start has run there is nothing to catch up on, as Start does the first refresh
    // itself.
    if (hasStarted()) UpdateCardData();
}

void GunCard::OnDestroy() {
    if (GunManager* guns = listeningTo_.get()) guns->onGunsChanged.RemoveAllListeners(this);
}

GunManager* GunCard::Loadout() {
    if (!gunManager) gunManager = GunManager::Instance();
    GunManager* guns = gunManager.get();
    if (!guns) eng::Log::Errorf("GunCard on '{}': the scene has no GunManager", gameObject().name());
    return guns;
}

// Counts the views per state and logs if a state has more than one. It only reports: with two
// views for NotPurchased, UpdateCardUITransforms would show both at once.
void GunCard::CheckViews() const {
    std::map<GunState, int> perState;
    for (const GunCardUITransform& view : GunCardUITransforms) ++perState[view.State];
    if (std::any_of(perState.begin(), perState.end(), [](const auto& p) { return p.second > 1; }))
        eng::Log::Error(kDuplicateViews);
}

void GunCard::OnClick() {
    GunManager* guns = Loadout();
    if (!guns || !Gun) return;
    // The stored state may be older than the last loadout change, and it decides whether the click
    // upgrades, equips or buys.
    UpdateCurrentGunState();
    switch (CurrentGunState) {
        case GunState::PurchasedAndEquipped: guns->Upgrade(Gun); break;
        case GunState::PurchasedNotEquipped: guns->Equip(Gun); break;
        case GunState::NotPurchased: guns->Purchase(Gun); break;
    }
    UpdateAllGunCards(engine());
}

void GunCard::UpdateAllGunCards(eng::Engine& engine) {
    engine.TrackComponentsOfType<GunCard>();
    engine.ForEachComponentOfType<GunCard>([](GunCard& card) {
        if (card.gameObject().activeInHierarchy()) card.UpdateCardData();
    });
}

// The order matters: the state read first selects the view, the price and the plate. The methods
// after it use gunManager as the state read left it.
void GunCard::UpdateCardData() {
    UpdateCurrentGunState();
    UpdateCardUITransforms();
    FillCardStars();
    UpdateGunPrice();
    UpdateDPSText();
    UpdateArt();
}

void GunCard::UpdateCurrentGunState() {
    GunManager* guns = Loadout();
    // Without a loadout or a gun the card counts as not purchased, which shows the buy view, while
    // UpdateGunPrice then leaves the price, coin and max label hidden.
    CurrentGunState = guns && Gun ? guns->GetGunState(Gun) : GunState::NotPurchased;
}

void GunCard::UpdateCardUITransforms() {
    for (const GunCardUITransform& view : GunCardUITransforms) Show(view.UITransform.get(), view.State == CurrentGunState);
    if (eng::Text* hand = HandText.get()) {
        const GunManager* guns = gunManager.get();
        // A gun in neither hand clears the label, so no hand name is left over from an earlier
        // loadout.
        const int slot = guns && Gun ? guns->GetEquippedGunIndex(Gun) : -1;
        hand->text = slot == static_cast<int>(HandGunIndex::LeftHand)    ? "LEFT HAND"
                     : slot == static_cast<int>(HandGunIndex::RightHand) ? "RIGHT HAND"
                                                                         : "";
    }
}

void GunCard::FillCardStars() {
    const GunManager* guns = gunManager.get();
    // Levels count from zero, so an owned gun at level 0 has one star and an unowned gun has none.
    const int stars = guns && Gun && guns->IsGunAlreadyPurchased(Gun) ? guns->GetGunLevel(Gun) + 1 : 0;
    CurrentGunLevel = stars;
    // At 0.2 per star, three stars fill 0.6 of the bar; six would give 1.2 and are clamped to 1.
    CurrentStarFillAmount = std::clamp(SpaceNeededForOneStarFill * static_cast<float>(stars), 0.0f, 1.0f);
    if (eng::Image* bar = FillStars.get()) bar->SetFillAmount(CurrentStarFillAmount);
}

void GunCard::UpdateGunPrice() {
    // Read again so that this method is also correct when called on its own, outside
    // UpdateCardData.
    UpdateCurrentGunState();
    eng::Object* price = PriceText ? &PriceText->gameObject() : nullptr;
    eng::Object* max = maxLevel ? &maxLevel->gameObject() : nullptr;
    // Everything is hidden first, so a case below turns on only what it needs and nothing stays
    // visible from the previous state.
    Show(CoinIconUI.get(), false);
    Show(price, false);
    Show(max, false);
    const GunManager* guns = gunManager.get();
    if (!guns || !Gun) return;
    switch (CurrentGunState) {
        case GunState::PurchasedAndEquipped:
            // At the last level there is no upgrade to price, so the label replaces the coin and
            // the amount, and the cost is not asked for.
            if (!guns->IsNextLevelAvailable(Gun)) {
                Show(max, true);
                return;
            }
            Show(CoinIconUI.get(), true);
            Show(price, true);
            SetPriceText(CurrencyUtils::FormatPrice(guns->GetGunUpgradeCost(Gun)));
            ShowAffordability(run_link::Purchasable(guns->GetGunUpgradeCost(Gun)));
            break;
        case GunState::PurchasedNotEquipped: SetPriceText(kTapToEquip); break;
        case GunState::NotPurchased:
            Show(CoinIconUI.get(), true);
            Show(price, true);
            SetPriceText(CurrencyUtils::FormatPrice(Gun->GetGunInitialPrice()));
            ShowAffordability(run_link::Purchasable(Gun->GetGunInitialPrice()));
            break;
    }
}

void GunCard::ShowAffordability(bool payable) {
    eng::Image* plate = nullptr;
    // Finds the image on the view shown for the current state. The plate stays null when that
    // state has no view or its object has no image, so CurrentGunState must be up to date before
    // this call.
    for (const GunCardUITransform& view : GunCardUITransforms)
        if (view.State == CurrentGunState)
            if (eng::Object* o = view.UITransform.get()) plate = o->GetComponent<eng::Image>();
    affordability::Show(PriceText.get(), plate, payable, PricePlateColor);
}

void GunCard::UpdateDPSText() {
    const GunManager* guns = gunManager.get();
    if (eng::Text* text = DPSText.get(); text && guns && Gun) text->text = TwoDecimals(guns->GetCurrentGunDPS(Gun));
}

void GunCard::UpdateArt() {
    const GunManager* guns = gunManager.get();
    if (eng::Image* art = Art.get(); art && guns && Gun)
        if (GunLevelRef level = guns->GetGun(Gun)) art->sprite = level->art;  // the gun's icon stays its own
}

void GunCard::SetPriceText(const std::string& text) {
    if (eng::Text* price = PriceText.get()) price->text = text;
}
