/*
 * Fills one card view from its slot in the card manager's offer and carries out the choice when
 * the player clicks it. UpdateCardInfo reads the slot in two ways: a gem card shows fixed texts,
 * while any other card is looked up in the manager by its id and shows its title, stars, rarity
 * and first effect. OnClick pays gems into storage or has the manager upgrade the card, logs the
 * choice, redraws the view and then notifies the run's state manager. The offer belongs to the
 * card manager, so the view holds just a slot number and checks it on each use.
 */
#include "upgrades/upgrade_card.h"

#include <cctype>

#include "persistence/stored_counter.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "run/game_event_log.h"
#include "run/run_neighbours.h"
#include "run/state_manager.h"
#include "ui/icon_catalogue.h"
#include "upgrades/card_manager.h"

namespace {

constexpr eng::Color kGreen{0, 1, 0, 1};
constexpr eng::Color kRed{1, 0, 0, 1};
constexpr eng::Color kPanel{0.16f, 0.2f, 0.33f, 1.0f};

// Changes ASCII letters alone, so the bytes of accented or other non-English letters pass through
// untouched.
std::string Capitals(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Adds to the stored gem balance. A damaged balance is reported once and left as it
// is: writing over it would lose what the player had.
void AddStoredGems(int gems) {
    // When the balance could not be changed, the gem display is not refreshed either.
    if (!StoredCounter(StorageCommonKeyType::Currency).AddOrReport(gems, "UpgradeCard")) return;
    WithNeighbour<RunCurrencyDisplay>([](RunCurrencyDisplay& c) { c.UpdateUIs(); });
}

}  // namespace

eng::Color UpgradeCard::RarityColor(CardRarityLevel rarity) {
    switch (rarity) {
        case CardRarityLevel::Common: return {0.72f, 0.76f, 0.82f, 1};
        case CardRarityLevel::Rare: return {0.30f, 0.62f, 1.0f, 1};
        case CardRarityLevel::Epic: return {0.72f, 0.40f, 0.98f, 1};
        case CardRarityLevel::Legendry: return {1.0f, 0.62f, 0.12f, 1};
    }
    // Reached when the value matches no enumerator, for example a number cast to the enum; it gets
    // the same grey as Common.
    return {0.72f, 0.76f, 0.82f, 1};
}

eng::Color UpgradeCard::FrameColor(CardRarityLevel rarity) {
    const eng::Color r = RarityColor(rarity);
    constexpr float k = 0.35f;  // enough of the rarity to tell it across the screen
    // Each channel moves 35% of the way from the panel to the rarity colour. Epic red: 0.16 +
    // (0.72 - 0.16) * 0.35 = 0.356.
    return {kPanel.r + (r.r - kPanel.r) * k, kPanel.g + (r.g - kPanel.g) * k, kPanel.b + (r.b - kPanel.b) * k, 1};
}

void UpgradeCard::Awake() {
    if (auto* button = gameObject().GetComponent<eng::Button>()) button->onClick.AddListener(this, [this] { OnClick(); });
}

// An assigned state manager wins over the global one. The result can be null, so callers check it.
StateManager* UpgradeCard::Run() const {
    if (StateManager* run = stateManager.get()) return run;
    return StateManager::Instance();
}

void UpgradeCard::ShowIcon(const std::string& file) {
    eng::Image* icon = Icon.get();
    if (!icon) return;
    icon->icon = file;
    // With no file the image turns fully transparent, so no blank white square is left on the
    // card.
    icon->color = file.empty() ? eng::Color::clear() : eng::Color::white();
}

void UpgradeCard::UpdateCardInfo() {
    CardManager* manager = cardManager.get();
    // A slot outside the offer leaves the view as it was last drawn.
    if (!manager || index < 0 || static_cast<size_t>(index) >= manager->appearedCards.size()) return;
    const std::shared_ptr<CardRegistry>& slot = manager->appearedCards[static_cast<size_t>(index)];
    if (!slot) return;

    auto setText = [](const eng::WeakRef<eng::Text>& t, const std::string& text) {
        if (eng::Text* p = t.get()) p->text = text;
    };
    auto showStars = [this](bool show) {
        if (eng::Image* stars = FillStars.get()) stars->gameObject().SetActive(show);
        if (eng::Object* bg = StarBG.get()) bg->SetActive(show);
    };

    auto showRarity = [this](const std::string& label, eng::Color text, eng::Color frame) {
        if (eng::Text* r = RarityText.get()) r->text = label, r->color = text;
        if (eng::Image* f = Frame.get()) f->color = frame;
    };
    // A gem card is finished here, before the lookup by id, because it has no levels, rarity or
    // effects to show.
    if (slot->isGemCard) {
        ShowIcon(IconFile(IconFamily::Currency, "gems"));
        showRarity("", RarityColor(CardRarityLevel::Common), kPanel);
        setText(TitleText, std::string(kGemCardTitle));
        showStars(false);
        setText(ChangedValue, std::to_string(kGemCardValue) + "x");
        if (eng::Text* v = ChangedValue.get()) v->color = kGreen;
        setText(ChangedText, "Gems");
        return;
    }

    CardRegistry* entry = manager->GetCardById(slot->id);
    if (!entry) return;
    showStars(true);
    setText(TitleText, Capitals(entry->card.title));
    ShowIcon(IconFile(IconFamily::Card, entry->card.title));

    float fill = 0.0f;
    // With the default 0.2 per level, level 3 fills 0.6 and level 5 fills the row; the clamp holds
    // higher levels at 1.0. A card not yet taken shows empty stars.
    if (entry->isPurchased) fill = std::clamp(SpaceNeededForOneStarFill * static_cast<float>(entry->CurrentLevel), 0.0f, 1.0f);
    CurrentStarFillAmount = fill;
    if (eng::Image* stars = FillStars.get()) stars->SetFillAmount(fill);

    // The level last taken, or the first level of a card not yet taken.
    const int shownLevel = entry->isPurchased ? entry->CurrentLevel : 1;
    const auto& levels = entry->card.upgradeLevels;
    // Levels count from 1 and the list from 0, so level 2 reads levels[1]. The test for less than
    // 1 comes first, which keeps the subtraction and the cast from producing a huge index.
    if (shownLevel < 1 || static_cast<size_t>(shownLevel) > levels.size() ||
        levels[static_cast<size_t>(shownLevel - 1)].effects.empty())
        return;
    const CardRarityLevel rarity = levels[static_cast<size_t>(shownLevel - 1)].cardRarityLevel;
    showRarity(Capitals(std::string(CardRarityLevelName(rarity))), RarityColor(rarity), FrameColor(rarity));
    // The card has room for one change, so further effects of the level are not shown.
    const Effect& effect = levels[static_cast<size_t>(shownLevel - 1)].effects.front();
    setText(ChangedText, Effect::GetEffectAreaTextFormatted(effect.effectArea));
    setText(ChangedValue, effect.GetChangeValueFormatted());
    // The colour follows the direction of the change, not whether it helps the player: both kinds
    // of decrease are red.
    if (eng::Text* v = ChangedValue.get())
        v->color = effect.effectType == EffectType::DecreaseByAmount || effect.effectType == EffectType::DecreaseByPercentage
                       ? kRed
                       : kGreen;
}

void UpgradeCard::OnClick() {
    CardManager* manager = cardManager.get();
    if (!manager || index < 0 || static_cast<size_t>(index) >= manager->appearedCards.size() ||
        !manager->appearedCards[static_cast<size_t>(index)]) {
        eng::Log::Warningf("UpgradeCard '{}': slot {} has no card on offer", gameObject().name(), index);
        return;
    }
    // This is a copy of the shared pointer, not a reference into the list, so the card stays alive
    // for the log line even if the upgrade call alters the offer.
    std::shared_ptr<CardRegistry> entry = manager->appearedCards[static_cast<size_t>(index)];
    if (entry->isGemCard) {
        AddStoredGems(kGemCardValue);
        GameEventLog::Emit("card_chosen", {{"card", kGemCardTitle}, {"slot", index}, {"gems", kGemCardValue}});
    } else {
        manager->UpgradeCardById(entry->id);
        // The level is read after the upgrade call, so the log carries the entry's level as it
        // stands once the card is taken.
        GameEventLog::Emit("card_chosen", {{"card", entry->card.title}, {"slot", index}, {"level", entry->CurrentLevel}});
    }
    UpdateCardInfo();
    // Comes last, so the choice is applied, logged and drawn before the run reacts to it.
    if (StateManager* run = Run()) run->OnPlayerUpgraded();
}

void UpgradeCard::UpdateAllCards() {
    for (UpgradeCard* view : engine().FindObjectsOfType<UpgradeCard>(/*includeInactive=*/true)) view->UpdateCardInfo();
}
