/*
 * Runs the card side of a level: it weighs the cards, draws an offer, applies the levels taken to
 * the run's values, and turns progress into text and back. SetCards and Configure supply the data;
 * GetRandomCards then recomputes the weights, fills appearedCards with pointers shared with
 * cardRegistry, and refreshes the views. Taking a card changes that shared entry, and
 * CalculateUpgrades rebuilds the run's values from the purchased entries. Ids are list positions
 * that tie offers, clicks and saved texts to entries, so SetupIDs has to run after the list
 * changes.
 */
#include "upgrades/card_manager.h"

#include <fmt/format.h>

#include <algorithm>

#include "persistence/string_extensions.h"
#include "platform/core/design_data.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "run/game_event_log.h"
#include "run/state_manager.h"
#include "upgrades/upgrade_card.h"
#include "upgrades/upgrade_data_files.h"

using Vantorel::CommonTools::StringExtensions;

// [SECTION] CardRegistry

void CardRegistry::Upgrade() {
    // Set even when no level is left to take; CalculateUpgrades skips entries without this flag,
    // whatever their level.
    isPurchased = true;
    if (!GetIsFullyUpgraded())
        CurrentLevel = std::min(CurrentLevel + 1, static_cast<int32_t>(card.upgradeLevels.size()));
}

std::vector<UpgradeLevel> CardRegistry::GetActiveLevels() const { return card.GetLevelsData(CurrentLevel); }

bool CardRegistry::GetIsFullyUpgraded() {
    IsFullyUpgraded = CurrentLevel >= static_cast<int32_t>(card.upgradeLevels.size());
    return IsFullyUpgraded;
}

std::string CardRegistry::GetSaveableData() const {
    return fmt::format("{}X{}X{}X{}", id, isPurchased ? 1 : 0, IsFullyUpgraded ? 1 : 0, CurrentLevel);
}

namespace {

// Cuts at each 'X' and keeps empty pieces: "4X1X0X2" gives "4", "1", "0", "2", while an empty text
// gives one empty piece. The result therefore has at least one element.
std::vector<std::string> SplitSaved(const std::string& saved) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t x = saved.find('X', start);
        pieces.push_back(saved.substr(start, x == std::string::npos ? std::string::npos : x - start));
        if (x == std::string::npos) return pieces;
        start = x + 1;
    }
}

// Demands four pieces whichever one is asked for, which also keeps pieces[i] in bounds for i from
// 0 to 3. Conversion errors are rethrown as SavedCardError, so callers have one type to catch,
// with the whole text and the 1-based piece in the message.
int SavedPiece(const std::string& saved, const std::vector<std::string>& pieces, size_t i) {
    if (pieces.size() < 4)
        throw SavedCardError(fmt::format("saved card \"{}\" has {} pieces, 4 are needed", saved, pieces.size()));
    try {
        return StringExtensions::ToInt(pieces[i]);
    } catch (const std::exception& e) {
        throw SavedCardError(fmt::format("saved card \"{}\": piece {} \"{}\": {}", saved, i + 1, pieces[i], e.what()));
    }
}

}  // namespace

int32_t CardRegistry::SavedId(const std::string& SavedData) {
    return SavedPiece(SavedData, SplitSaved(SavedData), 0);
}

void CardRegistry::UpdateFromSavedData(const std::string& SavedData) {
    const std::vector<std::string> pieces = SplitSaved(SavedData);
    // Every piece is read before any field changes, so a bad text leaves the entry whole.
    const int newId = SavedPiece(SavedData, pieces, 0);
    const int purchased = SavedPiece(SavedData, pieces, 1);
    const int full = SavedPiece(SavedData, pieces, 2);
    const int level = SavedPiece(SavedData, pieces, 3);
    id = newId;
    // Only the number 1 means true; any other integer reads as false rather than as an error.
    isPurchased = purchased == 1;
    IsFullyUpgraded = full == 1;
    CurrentLevel = level;
}

// [SECTION] Deal settings

CardDeal CardDeal::Load(const std::string& path) {
    const eng::DataFile file = eng::DataFile::Load(path);
    const eng::DataNode d = file.root().Field("deal");
    // Rejecting other keys makes a misspelt setting an error instead of a silently used default.
    d.OnlyKeys({"initialChance", "perLevelChance", "appearingCards"});
    CardDeal deal;
    deal.initialChance = d.Field("initialChance").Float(0.0f);
    deal.perLevelChance = d.Field("perLevelChance").Float(0.0f);
    // Both 0 would give every card the weight 0: nothing could ever be dealt.
    if (deal.initialChance + deal.perLevelChance <= 0.0f) d.Fail("initialChance + perLevelChance must be above 0");
    // Optional, unlike the two chances: without the key the default of 3 from CardDeal stays.
    deal.appearingCards = d.IntOr("appearingCards", deal.appearingCards, 1, kMaxAppearingCards);
    return deal;
}

// [SECTION] CardManager: set-up

void CardManager::Awake() { RunNeighbour<RunCards>::Register(*this); }

void CardManager::Start() {
    SetupIDs();
    // Views of hidden screens count too: the level-up screen is hidden until needed.
    upgradeCards.clear();
    for (UpgradeCard* view : engine().FindObjectsOfType<UpgradeCard>(/*includeInactive=*/true))
        upgradeCards.emplace_back(view);
}

void CardManager::SetCards(const std::vector<CardDataObject>& cards) {
    // Fresh entries replace the old ones, so progress made in this run is dropped along with the
    // old list.
    cardRegistry.clear();
    for (const CardDataObject& c : cards) {
        auto entry = std::make_shared<CardRegistry>();
        entry->card = c;
        cardRegistry.push_back(std::move(entry));
    }
    SetupIDs();
}

void CardManager::Configure(const CardDeal& deal) {
    initialChance = deal.initialChance;
    perLevelChance = deal.perLevelChance;
    appearingCards = deal.appearingCards;
}

void CardManager::SetupIDs() {
    // Saved texts name a card by this number, so a saved run matches its cards only while the
    // design data keeps their order.
    for (size_t i = 0; i < cardRegistry.size(); ++i) cardRegistry[i]->id = static_cast<int32_t>(i);
}

StateManager* CardManager::Run() const {
    if (StateManager* run = stateManager.get()) return run;
    return StateManager::Instance();
}

// [SECTION] CardManager: the deal

float CardManager::CalculateTotalChance() {
    float total = 0.0f;
    for (auto& entry : cardRegistry) {
        // The weight grows with the level the card would reach: with initial 10 and perLevel 5, an
        // untaken card weighs 10 + 5 × 1 = 15 and one at level 2 weighs 10 + 5 × 3 = 25. A fully
        // upgraded card adds nothing, in step with the draw loop, which skips it.
        entry->TotalChanceOfAppearing =
            entry->GetIsFullyUpgraded()
                ? 0.0f
                : initialChance + perLevelChance * static_cast<float>(entry->CurrentLevel + 1);
        total += entry->TotalChanceOfAppearing;
    }
    return total;
}

// Weighted draw without replacement: each roll lands somewhere in the summed weights of the cards
// still eligible, and the walk over the registry stops at the card whose stretch contains it.
// Slots that cannot be filled this way become gem cards.
void CardManager::GetRandomCards() {
    appearedCards.clear();
    float remaining = CalculateTotalChance();
    size_t failures = 0;
    // A negative setting is raised to 0 before the cast, as it would otherwise turn into a huge
    // unsigned count.
    const size_t wanted = static_cast<size_t>(std::max(appearingCards, 0));
    // A gem card keeps the default id 0, which is also the id of the first registry entry, so ids
    // are compared only for cards that are not gem cards.
    auto onOffer = [this](int32_t id) {
        return std::any_of(appearedCards.begin(), appearedCards.end(),
                           [id](const auto& c) { return c && !c->isGemCard && c->id == id; });
    };
    while (appearedCards.size() < wanted) {
        // Misses add up over the whole deal and a hit does not reset them. With n cards, n + 1
        // misses end the drawing, which guarantees the loop terminates; an empty registry gets
        // there after a single miss.
        if (failures > cardRegistry.size()) {
            while (appearedCards.size() < wanted) {
                auto gem = std::make_shared<CardRegistry>();
                gem->isGemCard = true;
                appearedCards.push_back(std::move(gem));
            }
            break;
        }
        const float r = eng::Random::Range(0.0f, remaining);
        float sum = 0.0f;
        bool taken = false;
        for (auto& entry : cardRegistry) {
            if (entry->GetIsFullyUpgraded() || onOffer(entry->id)) continue;
            sum += entry->TotalChanceOfAppearing;
            if (r <= sum) {
                entry->isGemCard = false;
                // The offer shares the registry's object, so a later upgrade shows in both.
                appearedCards.push_back(entry);
                // Keeps the next roll within the cards still eligible. With weights 15, 25 and 15
                // the total is 55: a roll of 30 passes 15, stops at 40 on the second card, and
                // leaves 30 for the next roll.
                remaining -= entry->TotalChanceOfAppearing;
                taken = true;
                break;
            }
        }
        if (!taken) ++failures;  // float rounding, or nothing left to deal
    }
    // The views read appearedCards by slot, so they are refreshed only once the offer is complete.
    UpdateCardsData();

    std::string titles;
    for (const auto& c : appearedCards) {
        if (!titles.empty()) titles += ",";
        titles += c->isGemCard ? std::string(UpgradeCard::kGemCardTitle) : c->card.title;
    }
    GameEventLog::Emit("cards_dealt", {{"cards", titles}});
}

// Changes the entry only; the run's values stay as they are until CalculateUpgrades runs. An
// unknown id is ignored.
void CardManager::UpgradeCardById(int cardId) {
    if (CardRegistry* entry = GetCardById(cardId)) entry->Upgrade();
}

CardRegistry* CardManager::GetCardById(int id) const {
    for (const auto& entry : cardRegistry)
        if (entry->id == id) return entry.get();
    return nullptr;
}

// [SECTION] CardManager: the run's values

void CardManager::CalculateUpgrades() {
    StateManager* run = Run();
    if (!run) return;
    // Starting again from the permanent upgrades keeps repeated calls from stacking the same cards
    // twice.
    ResetAllUpgrades();
    for (const auto& entry : cardRegistry) {
        if (!entry->isPurchased) continue;
        // Levels accumulate: a card at level 3 applies levels 1, 2 and 3. Registry order and level
        // order matter, since percentages act on the running value: 100 with + 10 and then + 10%
        // gives 121, the other way round 120.
        for (const UpgradeLevel& level : entry->GetActiveLevels())
            for (const Effect& effect : level.effects)
                for (UpgradableValue& value : GetUpgradableValueByFlag(effect.effectArea)) value.AddValue(effect);
    }
}

// The references point into the run's own values, so AddValue through them changes the run; they
// must not outlive it.
std::vector<std::reference_wrapper<UpgradableValue>> CardManager::GetUpgradableValueByFlag(EffectArea effectArea) const {
    std::vector<std::reference_wrapper<UpgradableValue>> out;
    StateManager* run = Run();
    if (!run) return out;
    for (UpgradableValue& value : run->GetUpgradableValues())
        if (value.CheckEffectArea(effectArea)) out.emplace_back(value);
    return out;
}

void CardManager::ResetAllUpgrades() {
    StateManager* run = Run();
    if (!run) return;
    for (UpgradableValue& value : run->GetUpgradableValues()) value.Reset();
}

// [SECTION] CardManager: the saved run

std::vector<std::string> CardManager::GetSaveableData() const {
    std::vector<std::string> out;
    out.reserve(cardRegistry.size());
    for (const auto& entry : cardRegistry) out.push_back(entry->GetSaveableData());
    return out;
}

void CardManager::UpdateFromSavedData(const std::vector<std::string>& SavedData) {
    for (const std::string& text : SavedData) {
        // The id is read first to find the entry, which then parses the whole text itself. Entries
        // that no text names keep their state.
        const int32_t savedId = CardRegistry::SavedId(text);
        CardRegistry* entry = GetCardById(savedId);
        if (!entry) throw SavedCardError(fmt::format("saved card \"{}\" names no card (id {})", text, savedId));
        entry->UpdateFromSavedData(text);
    }
    // Reached only when every text was applied; after a throw the run's values are not
    // recalculated.
    CalculateUpgrades();
}

void CardManager::UpdateCardsData() {
    for (auto& view : upgradeCards)
        if (UpgradeCard* v = view.get()) v->UpdateCardInfo();
}
