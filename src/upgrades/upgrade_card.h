#pragma once
// One card view of the level-up screen: it shows slot `index` of the card manager's
// offer (title, level stars, the changed area and the size of the change) and takes
// that card when its button is clicked. The card also shows its icon and the rarity
// of the shown level: the rarity's colour on the frame and as a label.
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "upgrades/card_rarity_level.h"

class CardManager;
class StateManager;

class UpgradeCard : public eng::Behaviour {
public:
    static constexpr std::string_view kGemCardTitle = "Treasure";
    static constexpr int kGemCardValue = 25;  // gems a "Treasure" card adds

    int index = 0;                             // slot of the offer this view shows
    eng::WeakRef<StateManager> stateManager;   // StateManager::Instance() when empty
    eng::WeakRef<CardManager> cardManager;
    eng::WeakRef<eng::Image> FillStars;        // level stars, filled 0..1
    eng::WeakRef<eng::Object> StarBG;          // background of the stars
    float SpaceNeededForOneStarFill = 0.2f;    // fill per level taken
    float CurrentStarFillAmount = 0.0f;        // fill last shown
    eng::WeakRef<eng::Text> TitleText, ChangedText, ChangedValue;
    eng::WeakRef<eng::Image> Frame;      // the card's panel, tinted by the rarity (optional)
    eng::WeakRef<eng::Image> Icon;       // the card's own icon (optional)
    eng::WeakRef<eng::Text> RarityText;  // "RARE", in the rarity's colour (optional)

    // One colour per rarity, brighter as it gets rarer: grey, blue, purple, orange.
    static eng::Color RarityColor(CardRarityLevel rarity);
    // The card's panel for a rarity: the panel colour leaning towards the rarity's.
    static eng::Color FrameColor(CardRarityLevel rarity);

private:
    void ShowIcon(const std::string& file);

public:

    // Shows the slot; nothing when there is no manager or the slot holds nothing.
    void UpdateCardInfo();
    // The player takes the card shown: a gem card adds 25 to the stored gems, any
    // other card one level; then the run resumes. Logs `card_chosen`.
    void OnClick();
    // UpdateCardInfo on every card view of the scene, shown or hidden.
    void UpdateAllCards();

protected:
    // Binds OnClick to a Button on the same object, when there is one.
    void Awake() override;

private:
    StateManager* Run() const;
};
