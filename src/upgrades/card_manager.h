#pragma once
// The in-run upgrade cards of a level: the card registry (every card of the level,
// its position is its id), the weighted deal of a few cards at each level-up, the
// "Treasure" gem card when nothing can be dealt, and the recalculation of the run's
// upgradable values from the permanent upgrades and the cards taken.
//
// One per level scene; it registers itself as the run's cards (RunNeighbour<RunCards>)
// so StateManager can ask for a deal and a recalculation.
//
// [SECTION] CardRegistry (one card of the level, its progress in this run)
// [SECTION] CardManager
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "run/run_neighbours.h"
#include "upgrades/card_data_object.h"
#include "upgrades/effect_area.h"
#include "upgrades/upgradable_value.h"

class StateManager;
class UpgradeCard;

// [SECTION] CardRegistry

// A saved card text that cannot be read ("4X1X0X2" is the form).
class SavedCardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CardRegistry {
    CardDataObject card;
    bool isPurchased = false;            // taken at least once in this run
    int32_t CurrentLevel = 0;            // levels taken, 0 to the number of levels
    float TotalChanceOfAppearing = 0.0f; // weight in the current draw
    int32_t id = 0;                      // position in the manager's cardRegistry
    bool IsFullyUpgraded = false;        // the last computed GetIsFullyUpgraded()
    bool isGemCard = false;              // a gem card made by the draw, not a registry entry

    // Takes the card once more: isPurchased, and one level up unless fully upgraded.
    void Upgrade();
    // The first CurrentLevel levels of the card, level 1 first.
    std::vector<UpgradeLevel> GetActiveLevels() const;
    // CurrentLevel >= the number of levels; also stored in IsFullyUpgraded.
    bool GetIsFullyUpgraded();
    // "id X purchased X fully X level", flags as 1/0: a card with id 4 taken twice is "4X1X0X2".
    std::string GetSaveableData() const;
    // Sets the four saved fields. Throws SavedCardError for fewer than four pieces
    // or a piece that is not an integer.
    void UpdateFromSavedData(const std::string& SavedData);
    // The id a saved text names (its first piece); throws SavedCardError.
    static int32_t SavedId(const std::string& SavedData);
};

// [SECTION] CardManager

// How cards are dealt: the "deal" object of the card design data.
struct CardDeal {
    static constexpr int32_t kMaxAppearingCards = 3;  // the level-up screen has three card views
    float initialChance = 10.0f;
    float perLevelChance = 5.0f;
    int32_t appearingCards = 3;

    // Throws DesignDataError naming the file and the field: a missing or non-numeric
    // chance, a negative one, both 0, or appearingCards outside 1..3.
    static CardDeal Load(const std::string& path);
};

class CardManager : public eng::Behaviour, public RunCards {
public:
    std::vector<std::shared_ptr<CardRegistry>> cardRegistry;  // list position = id
    eng::WeakRef<StateManager> stateManager;  // StateManager::Instance() when empty
    float initialChance = 0.0f;   // base weight of a card in the draw (design data)
    float perLevelChance = 0.0f;  // weight added per level the card would reach (design data)
    int32_t appearingCards = 3;   // cards offered at once
    // The offer in slot order: registry entries, or fresh gem cards.
    std::vector<std::shared_ptr<CardRegistry>> appearedCards;
    std::vector<eng::WeakRef<UpgradeCard>> upgradeCards;  // the scene's card views

    // The registry from design data (every card at level 0, ids set).
    void SetCards(const std::vector<CardDataObject>& cards);
    void Configure(const CardDeal& deal);

    void SetupIDs();
    // Sets every entry's weight (0 when fully upgraded, else initial + perLevel ×
    // (level + 1)) and returns the sum.
    float CalculateTotalChance();
    // Draws a new offer into appearedCards (gem cards where nothing can be drawn),
    // refreshes the views and logs `cards_dealt`.
    void GetRandomCards() override;
    void UpgradeCardById(int cardId);
    // The first entry with that id, or nullptr.
    CardRegistry* GetCardById(int id) const;
    // Every upgradable value of the run: permanent upgrades, then the cards taken.
    void CalculateUpgrades() override;
    // The run's values whose CheckEffectArea(effectArea) holds, in the run's order.
    std::vector<std::reference_wrapper<UpgradableValue>> GetUpgradableValueByFlag(EffectArea effectArea) const;
    void ResetAllUpgrades();
    // One saved text per registry entry, in list order.
    std::vector<std::string> GetSaveableData() const;
    // Restores entries from saved texts, then CalculateUpgrades(). Throws
    // SavedCardError for a malformed text or an id that names no entry; the texts
    // before it are applied.
    void UpdateFromSavedData(const std::vector<std::string>& SavedData);
    void UpdateCardsData();

protected:
    void Awake() override;
    void Start() override;

private:
    StateManager* Run() const;
};
