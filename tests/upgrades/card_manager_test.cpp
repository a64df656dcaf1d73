// The card deal, the saved forms of the cards, the deal settings, and the cards
// taken changing the run's values.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/core/design_data.h"
#include "platform/core/random.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"
#include "ui/level_hud_fixture.h"
#include "upgrades/card_manager.h"
#include "upgrades/upgrade_card.h"

namespace {

// A card of `levels` levels, each adding `percent` % to `area`.
CardDataObject DamageCard(const std::string& title, int levels, float percent = 10.0f,
                          EffectArea area = EffectArea::Damage) {
    // The levels are identical, so a card's effect depends only on how many have been taken. With
    // `levels` at 0 the card would have nothing to take.
    CardDataObject c;
    c.title = title;
    for (int i = 0; i < levels; ++i) {
        UpgradeLevel l;
        l.effects.push_back({area, EffectType::IncreaseByPercentage, percent});
        c.upgradeLevels.push_back(l);
    }
    return c;
}

class CardDealTest : public testing_support::EngineTest {
protected:
    // Each call makes a separate manager with its own registry, so a test can hold two side by
    // side. With the default chances a card's weight is 10 + 5 × (level + 1): 15 for an untaken
    // card and 25 for one at level 2.
    CardManager& Manager(std::vector<CardDataObject> cards, float initial = 10.0f, float perLevel = 5.0f) {
        CardManager& m = E().CreateObject("CardManager").AddComponent<CardManager>();
        m.SetCards(cards);
        m.initialChance = initial;
        m.perLevelChance = perLevel;
        return m;
    }
    // Titles in slot order, with gem cards reduced to one word. Each entry is dereferenced, so the
    // deal must not leave a null slot.
    static std::vector<std::string> Offer(const CardManager& m) {
        std::vector<std::string> out;
        for (const auto& c : m.appearedCards) out.push_back(c->isGemCard ? "Treasure" : c->card.title);
        return out;
    }
};

TEST_F(CardDealTest, WeightsGrowWithTheLevelTheCardWouldReach) {
    CardManager& m = Manager({DamageCard("A", 5), DamageCard("B", 5), DamageCard("C", 2)});
    // Levels are written directly, without Upgrade, so the full flag of the third card is still to
    // be worked out. CalculateTotalChance has to do that as it goes: it gives the card weight 0,
    // stores each card's own weight and sets IsFullyUpgraded.
    m.cardRegistry[1]->CurrentLevel = 2;
    m.cardRegistry[2]->CurrentLevel = 2;  // fully upgraded
    EXPECT_FLOAT_EQ(m.CalculateTotalChance(), 15.0f + 25.0f + 0.0f);
    EXPECT_FLOAT_EQ(m.cardRegistry[0]->TotalChanceOfAppearing, 15.0f);
    EXPECT_FLOAT_EQ(m.cardRegistry[1]->TotalChanceOfAppearing, 25.0f);
    EXPECT_FLOAT_EQ(m.cardRegistry[2]->TotalChanceOfAppearing, 0.0f);
    EXPECT_TRUE(m.cardRegistry[2]->IsFullyUpgraded);
}

TEST_F(CardDealTest, NothingToDealGivesThreeTreasureCards) {
    CardManager& empty = Manager({});
    empty.GetRandomCards();
    EXPECT_EQ(Offer(empty), (std::vector<std::string>{"Treasure", "Treasure", "Treasure"}));

    CardManager& maxed = Manager({DamageCard("A", 1), DamageCard("B", 2)});
    // Each card is put at its last level by hand. The weights then add up to 0, and the deal must
    // fill its slots with gem cards instead of drawing from nothing.
    for (auto& c : maxed.cardRegistry) c->CurrentLevel = static_cast<int>(c->card.upgradeLevels.size());
    maxed.GetRandomCards();
    EXPECT_EQ(Offer(maxed), (std::vector<std::string>{"Treasure", "Treasure", "Treasure"}));
    for (const auto& c : maxed.appearedCards) EXPECT_NE(c, nullptr);
}

TEST_F(CardDealTest, TwoEligibleCardsAndAGemCard) {
    CardManager& m = Manager({DamageCard("A", 3), DamageCard("B", 3), DamageCard("Maxed", 1)});
    m.cardRegistry[2]->CurrentLevel = 1;
    // The draw is random, so it is repeated: a full card or a repeat slipping in now and then
    // would show up over 50 rounds. The order of the two real cards is left open, but the gem card
    // fills the last slot.
    for (int round = 0; round < 50; ++round) {
        m.GetRandomCards();
        auto offer = Offer(m);
        ASSERT_EQ(offer.size(), 3u);
        EXPECT_EQ(offer[2], "Treasure");
        EXPECT_NE(offer[0], offer[1]);
        EXPECT_NE(offer[0], "Maxed");
        EXPECT_NE(offer[1], "Maxed");
    }
}

TEST_F(CardDealTest, EachSlotIsDrawnInProportionToTheWeightsWithoutRepeats) {
    // Weights 15, 25, 20 and 40 (levels 0, 2, 1, 5): first slots in proportion.
    CardManager& m = Manager({DamageCard("A", 9), DamageCard("B", 9), DamageCard("C", 9), DamageCard("D", 9)});
    // The weights add up to 100, so each one is also the expected share in percent: level 5 gives
    // 10 + 5 × 6 = 40, or 0.40 of the first slots.
    m.cardRegistry[1]->CurrentLevel = 2;
    m.cardRegistry[2]->CurrentLevel = 1;
    m.cardRegistry[3]->CurrentLevel = 5;
    std::map<std::string, int> first;
    const int rounds = 8000;
    for (int i = 0; i < rounds; ++i) {
        m.GetRandomCards();
        auto offer = Offer(m);
        ASSERT_EQ(offer.size(), 3u);
        EXPECT_TRUE(offer[0] != offer[1] && offer[1] != offer[2] && offer[0] != offer[2]);
        EXPECT_EQ(std::count(offer.begin(), offer.end(), "Treasure"), 0);
        // Only the first slot is counted. The later ones are drawn from the cards still left, so
        // their shares are not the plain weights.
        ++first[offer[0]];
    }
    // With 8000 independent draws the standard deviation of a share is at most about 0.0055, so
    // the tolerance of 0.02 is more than three times that and chance failures are rare.
    const std::map<std::string, double> expected{{"A", 0.15}, {"B", 0.25}, {"C", 0.20}, {"D", 0.40}};
    for (const auto& [title, share] : expected)
        EXPECT_NEAR(first[title] / static_cast<double>(rounds), share, 0.02) << title;
}

TEST_F(CardDealTest, TakingTheLastLevelMarksTheCardFullAndItIsNoLongerDealt) {
    CardManager& m = Manager({DamageCard("A", 2), DamageCard("B", 5)});
    CardRegistry& a = *m.cardRegistry[0];
    a.Upgrade();
    a.Upgrade();
    EXPECT_EQ(a.CurrentLevel, 2);
    EXPECT_TRUE(a.GetIsFullyUpgraded());
    // One call too many: the level has to stop at the number of levels the card has, since a
    // higher one would point past the end of upgradeLevels.
    a.Upgrade();
    EXPECT_EQ(a.CurrentLevel, 2) << "never past the last level";
    m.GetRandomCards();
    EXPECT_EQ(Offer(m), (std::vector<std::string>{"B", "Treasure", "Treasure"}));
}

TEST_F(CardDealTest, SavedFormsRoundTrip) {
    CardManager& m = Manager({DamageCard("A", 5), DamageCard("B", 5), DamageCard("C", 1)});
    // Three different states are made: card 0 partly taken, card 1 untouched and card 2 full.
    m.cardRegistry[0]->Upgrade();
    m.cardRegistry[0]->Upgrade();
    m.cardRegistry[2]->Upgrade();
    m.cardRegistry[2]->GetIsFullyUpgraded();
    const std::vector<std::string> saved = m.GetSaveableData();
    // The pieces between the X marks are the card's index, whether it was taken, whether it is
    // full, and its level. "0X1X0X2" is therefore card 0, taken, not full, at level 2.
    EXPECT_EQ(saved, (std::vector<std::string>{"0X1X0X2", "1X0X0X0", "2X1X1X1"}));

    // The restored manager gets the same cards in the same order, because a saved text names its
    // card by index and not by title.
    CardManager& restored = Manager({DamageCard("A", 5), DamageCard("B", 5), DamageCard("C", 1)});
    restored.UpdateFromSavedData(saved);
    EXPECT_EQ(restored.GetSaveableData(), saved);
    EXPECT_EQ(restored.cardRegistry[0]->CurrentLevel, 2);
    EXPECT_TRUE(restored.cardRegistry[0]->isPurchased);
    EXPECT_TRUE(restored.cardRegistry[2]->IsFullyUpgraded);
}

struct BadSaved {
    const char* name;
    const char* text;
};

class BadSavedCardTest : public CardDealTest, public ::testing::WithParamInterface<BadSaved> {};

// Texts are applied one by one, so a restore that fails is not undone: card 0 keeps the level 3
// from the good text. Within one text, however, the pieces must be checked before the entry is
// written, or "1X1XnoX2" would leave card 1 half changed.
TEST_P(BadSavedCardTest, FailsAndLeavesTheNamedEntryWhole) {
    CardManager& m = Manager({DamageCard("A", 5), DamageCard("B", 5)});
    // One level is taken first, so that an entry reset to its defaults would differ from the saved
    // text and be noticed.
    m.cardRegistry[1]->Upgrade();
    const std::string before = m.cardRegistry[1]->GetSaveableData();
    // The first text is applied; the bad one stops the restore.
    EXPECT_THROW(m.UpdateFromSavedData({"0X1X0X3", GetParam().text}), SavedCardError);
    EXPECT_EQ(m.cardRegistry[0]->CurrentLevel, 3);
    EXPECT_EQ(m.cardRegistry[1]->GetSaveableData(), before);
}

// With two cards the valid ids are 0 and 1, so 7 is a well-formed number that names no card. An
// empty text is an error too, not a card to skip.
INSTANTIATE_TEST_SUITE_P(Texts, BadSavedCardTest,
                         ::testing::Values(BadSaved{"ThreePieces", "1X1X0"}, BadSaved{"NotANumber", "1X1XnoX2"},
                                           BadSaved{"BadId", "oneX1X0X2"}, BadSaved{"UnknownId", "7X1X0X2"},
                                           BadSaved{"Empty", ""}),
                         [](const auto& c) { return std::string(c.param.name); });

struct DealFile {
    const char* name;
    const char* json;
    const char* message;  // a part of the error's message; empty: the file is good
};

class CardDealFileTest : public ::testing::TestWithParam<DealFile> {
protected:
    testing_support::TempDir dir;
};

// An empty message marks the one good file; for the others the error must hold both the path and
// the expected part.
TEST_P(CardDealFileTest, NamesTheFileAndTheField) {
    const std::string path = dir.path() + "/cards.json";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before Load opens the file.
    std::ofstream(path) << GetParam().json;
    if (std::string(GetParam().message).empty()) {
        const CardDeal deal = CardDeal::Load(path);
        EXPECT_FLOAT_EQ(deal.initialChance, 8.0f);
        // A per-level chance of 0 is accepted because the initial chance is above 0; the BothZero
        // case shows that they may not both be 0. The good file leaves out appearingCards, so the
        // 3 below is the default.
        EXPECT_FLOAT_EQ(deal.perLevelChance, 0.0f);
        EXPECT_EQ(deal.appearingCards, 3);
        return;
    }
    try {
        CardDeal::Load(path);
        FAIL() << "accepted";
    } catch (const eng::DesignDataError& e) {
        // An exception of another type is not caught here and fails the test, so a raw parser
        // error for the broken JSON would not pass.
        const std::string what = e.what();
        EXPECT_NE(what.find(path), std::string::npos) << what;
        EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
    }
}

// The Typo case expects the misspelt key itself in the message: an unknown key is reported by
// name, not silently ignored in favor of a default.
INSTANTIATE_TEST_SUITE_P(
    Files, CardDealFileTest,
    ::testing::Values(DealFile{"Good", R"({"deal": {"initialChance": 8, "perLevelChance": 0}, "cards": []})", ""},
                      DealFile{"NoDeal", R"({"cards": []})", "deal"},
                      DealFile{"TextChance", R"({"deal": {"initialChance": "8", "perLevelChance": 1}})", "initialChance"},
                      DealFile{"NegativeChance", R"({"deal": {"initialChance": -1, "perLevelChance": 1}})",
                               "initialChance"},
                      DealFile{"BothZero", R"({"deal": {"initialChance": 0, "perLevelChance": 0}})", "above 0"},
                      DealFile{"FourCards", R"({"deal": {"initialChance": 1, "perLevelChance": 1, "appearingCards": 4}})",
                               "appearingCards"},
                      DealFile{"Typo", R"({"deal": {"initialChance": 1, "perLevelChanse": 1}})", "perLevelChanse"},
                      DealFile{"NotJson", R"({"deal": )", "JSON"}),
    [](const auto& c) { return std::string(c.param.name); });

// [SECTION] With the run and the level-up screen

class CardsInTheRunTest : public testing_support::LevelHudTest {
protected:
    // As with the HUD, level.cards is dereferenced, so BuildLevel has to come first.
    CardManager& Cards() { return *level.cards; }
    // The view of a slot, shown or hidden.
    UpgradeCard& View(int slot) {
        for (UpgradeCard* v : E().FindObjectsOfType<UpgradeCard>(true))
            if (v->index == slot) return *v;
        // A missing view throws and so fails the test, as there is no card to return a reference
        // to.
        throw std::logic_error("no card view for slot " + std::to_string(slot));
    }
    // Levels up the hero: the level-up screen opens with a deal.
    void LevelUp() {
        // Coins are given one at a time and stop at the first level gained, so a single deal is
        // made. The limit of 50 keeps a run that does not level up from looping forever.
        const int level = run->CurrentLevel;
        for (int i = 0; i < 50 && run->CurrentLevel == level; ++i) run->GetCoin(1);
        // A failed ASSERT returns from this helper only; the calling test carries on with its next
        // line.
        ASSERT_GT(run->CurrentLevel, level);
        Frame();
        ASSERT_TRUE(Shown("UpgradeShopScreen"));
    }
};

TEST_F(CardsInTheRunTest, TakenCardsCompoundOnTheRunsValues) {
    BuildLevel();
    // Both cards act on hit points. "Other" is not taken, so its 50 % would be obvious in the
    // result if cards that were not taken counted.
    Cards().SetCards({DamageCard("Tough", 3, 10.0f, EffectArea::HP), DamageCard("Other", 3, 50.0f, EffectArea::HP)});
    Cards().CalculateUpgrades();
    // The base is read after a calculation with no card taken, so it holds the permanent value
    // alone.
    const float base = run->MaxHP.finalValue;
    ASSERT_GT(base, 0.0f);
    Cards().UpgradeCardById(0);
    Cards().UpgradeCardById(0);
    Cards().CalculateUpgrades();
    // Two levels of 10 % multiply to 1.21 times the base; adding them up would give 1.20.
    EXPECT_FLOAT_EQ(run->MaxHP.finalValue, base * 1.1f * 1.1f);
    // Recalculating starts again from the permanent value: nothing is added twice.
    Cards().CalculateUpgrades();
    EXPECT_FLOAT_EQ(run->MaxHP.finalValue, base * 1.1f * 1.1f);
    EXPECT_FLOAT_EQ(run->Speed.finalValue, run->Speed.baseValue) << "other areas untouched";
}

TEST_F(CardsInTheRunTest, ALevelUpDealsAndAClickTakesTheCardAndResumes) {
    BuildLevel();
    LevelUp();
    EXPECT_EQ(E().time().timeScale, 0.0f);
    ASSERT_EQ(Events("cards_dealt").size(), 1u);
    // Slot 1 matches the "Card1" button clicked below. Copying the shared pointer keeps the entry
    // at hand to compare after the choice closes the screen.
    std::shared_ptr<CardRegistry> offered = Cards().appearedCards[1];
    ASSERT_FALSE(offered->isGemCard);
    const int levelBefore = offered->CurrentLevel;

    Click("Card1");
    EXPECT_EQ(offered->CurrentLevel, levelBefore + 1);
    EXPECT_FALSE(Shown("UpgradeShopScreen"));
    EXPECT_TRUE(Shown("GameScreen"));
    EXPECT_EQ(E().time().timeScale, 1.0f);
    auto chosen = Events("card_chosen");
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0]["card"], offered->card.title);
    EXPECT_EQ(Events("cards_dealt")[0]["cards"].get<std::string>().find(offered->card.title) != std::string::npos, true);
}

TEST_F(CardsInTheRunTest, WithEveryCardMaxedATreasureCardAdds25Gems) {
    BuildLevel();
    // Done before the level-up, since the cards on offer are chosen when the screen opens.
    for (auto& c : Cards().cardRegistry) c->CurrentLevel = static_cast<int>(c->card.upgradeLevels.size());
    Put(StorageCommonKeyType::Currency, 40);
    LevelUp();
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(View(slot).TitleText->text, "Treasure");
        EXPECT_EQ(View(slot).ChangedValue->text, "25x");
        EXPECT_EQ(View(slot).ChangedValue->color, (eng::Color{0, 1, 0, 1}));
        EXPECT_EQ(View(slot).ChangedText->text, "Gems");
        EXPECT_FALSE(View(slot).StarBG->activeSelf());
    }
    // Taken after the deal and before the click, so that any change would be due to the treasure
    // card. The balance goes from 40 to 40 + 25 = 65.
    const auto levels = Cards().GetSaveableData();
    Click("Card2");
    EXPECT_EQ(StoredInt(StorageCommonKeyType::Currency), 65);
    EXPECT_EQ(Cards().GetSaveableData(), levels) << "no card changes";
    EXPECT_EQ(Events("card_chosen")[0]["card"], "Treasure");
}

// The treasure card's gems on a full balance stay at the limit instead of wrapping.
TEST_F(CardsInTheRunTest, ATreasureCardOnAFullBalanceKeepsItAtTheLimit) {
    BuildLevel();
    for (auto& c : Cards().cardRegistry) c->CurrentLevel = static_cast<int>(c->card.upgradeLevels.size());
    // Only 10 below the largest int, so adding 25 would overflow by 15.
    Put(StorageCommonKeyType::Currency, std::numeric_limits<int>::max() - 10);
    LevelUp();
    Click("Card0");
    EXPECT_EQ(StoredInt(StorageCommonKeyType::Currency), std::numeric_limits<int>::max());
}

TEST_F(CardsInTheRunTest, ADamagedGemBalanceIsReportedOnceAndKept) {
    BuildLevel();
    for (auto& c : Cards().cardRegistry) c->CurrentLevel = static_cast<int>(c->card.upgradeLevels.size());
    PutRaw(StorageCommonKeyType::Currency, "not a cipher");
    // Two treasure cards are taken in a row: both must let the run go on, but the error is logged
    // once in total.
    for (int round = 0; round < 2; ++round) {
        LevelUp();
        Click("Card0");
        EXPECT_TRUE(Shown("GameScreen")) << "the run goes on";
    }
    // The raw text is read from the store under the balance's key, without decoding, to show that
    // the unreadable value was not overwritten with a fresh balance.
    EXPECT_EQ(Store().GetString(StorageService::Instance()->GetData(StorageCommonKeyType::Currency)->Key(), ""),
              "not a cipher");
    EXPECT_EQ(log.Count("gem balance cannot be read"), 1);
}

TEST_F(CardsInTheRunTest, ACardViewShowsTheLevelLastTakenAndItsStars) {
    BuildLevel();
    CardDataObject steady;
    steady.title = "Steady";
    // Each level has its own amount, so the number on the view tells which level it describes:
    // after two upgrades "- 20%" is the level last taken, not the 30 still to come.
    for (float amount : {10.0f, 20.0f, 30.0f}) {
        UpgradeLevel l;
        l.effects.push_back({EffectArea::ShieldRegainDelay, EffectType::DecreaseByPercentage, amount});
        steady.upgradeLevels.push_back(l);
    }
    Cards().SetCards({steady, DamageCard("Sharp", 3)});
    Cards().cardRegistry[0]->Upgrade();
    Cards().cardRegistry[0]->Upgrade();
    // The offer is set by hand, so the draw plays no part. It has two entries for three views,
    // which leaves slot 2 without a card.
    Cards().appearedCards = {Cards().cardRegistry[0], Cards().cardRegistry[1]};
    Cards().UpdateCardsData();

    UpgradeCard& taken = View(0);
    EXPECT_EQ(taken.TitleText->text, "STEADY");
    EXPECT_EQ(taken.ChangedValue->text, "- 20%");
    EXPECT_EQ(taken.ChangedValue->color, (eng::Color{1, 0, 0, 1}));
    // Each level taken fills a fifth of the stars, whatever the card's length: 2 × 0.2 = 0.4,
    // although two of this card's three levels are taken.
    EXPECT_FLOAT_EQ(taken.FillStars->fillAmount(), 0.4f);
    EXPECT_FLOAT_EQ(taken.CurrentStarFillAmount, 0.4f);

    UpgradeCard& fresh = View(1);
    EXPECT_EQ(fresh.TitleText->text, "SHARP");
    EXPECT_EQ(fresh.ChangedText->text, Effect::GetEffectAreaTextFormatted(EffectArea::Damage));
    // A card not yet taken has no last level, so the view shows what its first level would bring,
    // with no stars filled.
    EXPECT_EQ(fresh.ChangedValue->text, "+ 10%");
    EXPECT_FLOAT_EQ(fresh.FillStars->fillAmount(), 0.0f);

    // A slot with nothing on offer keeps what it showed.
    View(2).TitleText->text = "kept";
    Cards().UpdateCardsData();
    EXPECT_EQ(View(2).TitleText->text, "kept");
}

TEST_F(CardsInTheRunTest, RerollIsHeardOnTheFirstLevelUpWhileTimeIsFrozen) {
    StartAds();
    BuildLevel();
    LevelUp();
    const auto first = Cards().appearedCards;
    Click("RerollButton");
    ASSERT_TRUE(provider->screen().has_value()) << "the ad is on screen";
    // The wait allows for the full ad and a second more. Seeing the reroll here also shows that
    // the ad's progress does not depend on game time, which is frozen.
    ASSERT_TRUE(Until([&] { return !Events("cards_rerolled").empty(); }, kAdDuration + 1.0));
    EXPECT_EQ(Events("cards_dealt").size(), 2u);
    // The reroll may be recorded while the ad is still on screen, so its closing is awaited
    // separately. One more frame then lets the end of the ad take effect before the screen and the
    // time scale are checked.
    ASSERT_TRUE(Until([&] { return !provider->screen().has_value(); }, 2.0));
    Frame();
    EXPECT_TRUE(Shown("UpgradeShopScreen")) << "the choice is still open";
    EXPECT_EQ(E().time().timeScale, 0.0f) << "and the game stays frozen after the ad";
    EXPECT_EQ(run->reviveState, ReviveState::NotStarted) << "a reroll ad never revives";
}

TEST_F(CardsInTheRunTest, RerollWithNoAdReadyTellsThePlayer) {
    BuildLevel();  // no ad manager: nothing is ever ready
    LevelUp();
    Click("RerollButton");
    // The count stays at the one deal of the level-up: without an ad the cards on offer are not
    // replaced, and the player gets a toast instead.
    EXPECT_EQ(Events("cards_dealt").size(), 1u);
    EXPECT_FALSE(provider->screen().has_value());
    ASSERT_FALSE(level.hud == nullptr);
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"No ad is ready yet. Try again in a moment."}));
}

}  // namespace
