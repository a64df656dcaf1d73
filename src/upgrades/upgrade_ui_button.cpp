/*
 * Draws one upgrade card of the shop and handles a click on it as an attempt to buy the next
 * level. The bought level is not kept here: Register finds the matching register in UpgradeManager
 * by the id in DataAsset, and UpdateUI draws from it. OnClick lets the register check and make the
 * purchase, starts a rewarded ad when an ad-priced level is still short of views, and reports
 * other outcomes as a toast. Each click ends by redrawing the cards together, since they share the
 * same balances.
 */
#include "upgrades/upgrade_ui_button.h"

#include <cctype>
#include <exception>

#include <fmt/format.h>

#include "audio/sfx_service.h"
#include "persistence/storage_data.h"
#include "persistence/storage_service.h"
#include "persistence/stored_counter.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "services/app_lovin_ad_data.h"
#include "shop/currency_utils.h"
#include "shop/gem_wallet.h"
#include "shop/stored_balance.h"
#include "ui/affordability.h"
#include "ui/reward_ad_subscription.h"
#include "ui/toast_system.h"
#include "upgrades/upgrade_card.h"
#include "upgrades/upgrade_manager.h"

namespace {

std::string Upper(std::string s) {
    // std::toupper is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes, hence the cast to unsigned char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// An unset or expired reference is skipped, so a card may lack some of its widgets.
void SetActive(const eng::WeakRef<eng::Object>& ref, bool on) {
    if (eng::Object* o = ref.get()) o->SetActive(on);
}

void SetText(const eng::WeakRef<eng::Text>& ref, const std::string& text) {
    if (eng::Text* t = ref.get()) t->text = text;
}

void Play(const char* sound) {
    if (SFXService* sfx = SFXService::Instance()) sfx->Play(sound);
}

// Whether the stored gems cover `price`; an unreadable balance covers nothing.
bool GemsCover(int price) {
    try {
        return affordability::CanPay(GemWallet::Balance(), price);
    } catch (const GemWalletError&) {
        // The price then shows as out of reach, and the exception does not interrupt the redraw of
        // the cards.
        return false;
    }
}

std::string FirstChange(const UpgradeLevel& level) {
    // A level without effects gives an empty text, since front() on an empty list is undefined.
    return level.effects.empty() ? std::string() : level.effects.front().GetChangeValueFormatted();
}

}  // namespace

void UpgradeUIButton::Awake() {
    engine().TrackComponentsOfType<UpgradeUIButton>();
    if (auto* button = gameObject().GetComponent<eng::Button>()) button->onClick.AddListener(this, [this] { OnClick(); });
}

void UpgradeUIButton::Start() { UpdateUI(); }

void UpgradeUIButton::OnEnable() { UpdateAllUI(); }

// Null when there is no manager or it has no register with this id. It also fills upgradeManager,
// which OnClick reads later.
UpgradeRegister* UpgradeUIButton::Register() {
    if (!upgradeManager) upgradeManager = UpgradeManager::Instance();
    UpgradeManager* manager = upgradeManager.get();
    return manager ? manager->GetRegister(DataAsset.id) : nullptr;
}

void UpgradeUIButton::UpdateUI() {
    // GetLevelData throws on an empty level list, so an upgrade without levels is left undrawn.
    if (DataAsset.Levels.empty()) return;
    UpgradeRegister* reg = Register();
    const int bought = reg ? reg->currentLevel : 0;
    // With 2 levels bought, level 3 is shown. When all 5 of 5 are bought, the request for level 6
    // is clamped to level 5, so the rarity shown is that of the last level.
    const UpgradeLevel& next = DataAsset.GetLevelData(bought + 1);
    // Without the registry the first level shows (a click then says what went wrong).
    const bool available = reg ? reg->IsNextLevelAvailable() : true;
    SetText(RarityText, Upper(std::string(CardRarityLevelName(next.cardRarityLevel))));
    if (eng::Text* rarity = RarityText.get()) rarity->color = UpgradeCard::RarityColor(next.cardRarityLevel);
    SetText(TitleText, Upper(DataAsset.title));
    SetText(ChangeValueText, FirstChange(next));
    SetText(LevelText, fmt::format("LV {}/{}", bought, DataAsset.Levels.size()));
    // Both are hidden first and the branch below shows one, so the price and the MAX label never
    // stay on together.
    SetActive(FullyUpgradeGameObject, false);
    SetActive(PriceGameObject, false);
    if (available) {
        const bool ads = next.UsedCurrency == UsedCurrencyType::RewardAds;
        SetActive(ChangeValueGameObject, true);
        SetActive(PriceGameObject, true);
        SetActive(GemIcon, !ads);
        SetActive(AdIcon, ads);
        const int watched = StoredCounter(StorageCommonKeyType::RewardAd).Shown();
        // For an ad-priced level the price is a number of views: 1 watched of 3 reads "ADS 1/3".
        SetText(PriceText, ads ? fmt::format("ADS {}/{}", watched, next.price) : CurrencyUtils::FormatPrice(next.price));
        // An ad price is paid by watching: always within reach.
        affordability::Show(PriceText.get(), PricePlate.get(), ads || GemsCover(next.price), PricePlateColor);
    } else {
        SetActive(ChangeValueGameObject, false);
        SetActive(FullyUpgradeGameObject, true);
    }
}

// Without a toast system the message goes to the log instead of being lost.
void UpgradeUIButton::Toast(const std::string& message) {
    if (!toastManager) toastManager = ToastSystem::Current();
    if (ToastSystem* t = toastManager.get())
        t->PushToast(message);
    else
        eng::Log::Info(message);
}

void UpgradeUIButton::OnClick() {
    UpgradeRegister* reg = Register();
    StorageService* storage = StorageService::Instance();
    if (!reg || !storage) {
        eng::Log::Errorf("UpgradeUIButton '{}': {} for upgrade {}", gameObject().name(),
                         reg ? "there is no storage service" : "the upgrade registry has no register", DataAsset.id);
        Toast(kFailed);
        UpdateAllUI();
        return;
    }
    try {
        // Must come before the balance check: past the last level GetLevelData returns the last
        // one again, so a finished upgrade would be judged by a price already paid.
        if (!reg->IsNextLevelAvailable()) {
            Toast(kFullyUpgraded);
        } else if (reg->HaveEnoughCurrencyForNextLevel(*storage)) {
            UpgradeManager* manager = upgradeManager.get();
            // Purchase checks the level and balance again itself and can still return false, which
            // ends in the general failure message below.
            if (manager && reg->Purchase(*manager, *storage)) {
                Play("Buy");
                StoredBalance::RefreshGemDisplay();
                // Purchase has already raised currentLevel, so this is the level just bought:
                // going from 2 to 3 announces the change of level 3.
                Toast("Character upgraded! now you have " + FirstChange(DataAsset.GetLevelData(reg->currentLevel)) +
                      " in " + DataAsset.title);
            } else {
                Toast(kFailed);
            }
        } else if (DataAsset.GetLevelData(reg->currentLevel + 1).UsedCurrency == UsedCurrencyType::MainGameCurrency) {
            Play("NoMoney");
            Toast(kNotEnoughGems);
        } else {
            // The level is priced in ads and too few have been watched, so this click offers an ad
            // and buys nothing.
            AppLovinAdData* ad = RewardAdSubscription::RewardedEntry();
            if (ad && ad->IsAdReady())
                ad->ShowRewardAd(RewardAdType::Regular);
            else
                Toast(kNoAd);
        }
    } catch (const std::exception& e) {
        // An unreadable balance or a failed write ends here. Purchase has put its level back
        // before passing the exception on, so the redraw below shows the old level.
        eng::Log::Errorf("UpgradeUIButton '{}': the purchase of upgrade {} failed ({})", gameObject().name(),
                         DataAsset.id, e.what());
        Toast(kFailed);
    }
    // Paying for one card can put the price of another out of reach, so a redraw of this card
    // alone would not be enough.
    UpdateAllUI();
}

void UpgradeUIButton::UpdateAllUI() {
    eng::Engine* e = eng::Engine::CurrentOrNull();
    // Without a current engine there are no cards to visit.
    if (!e) return;
    e->TrackComponentsOfType<UpgradeUIButton>();
    e->ForEachComponentOfType<UpgradeUIButton>([](UpgradeUIButton& b) { b.UpdateUI(); });
}
