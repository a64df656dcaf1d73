// The run's side of the saved run: what a record holds of the run, and how a loaded
// record is applied at the run start (the record itself is run/game_data.h).
#include <exception>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "player/gun_manager.h"
#include "run/game_data.h"
#include "run/state_manager.h"
#include "upgrades/card_manager.h"

namespace {

CardManager* Cards() { return dynamic_cast<CardManager*>(RunNeighbour<RunCards>::Find()); }

// Every saved card text is checked before any entry changes, so a damaged list
// restores no card at all rather than some of them.
bool CardsFit(const CardManager& cards, const std::vector<std::string>& saved, std::string& why) {
    for (const std::string& text : saved) {
        try {
            const CardRegistry* entry = cards.GetCardById(CardRegistry::SavedId(text));
            if (!entry) {
                why = "the saved card \"" + text + "\" names no card of this level";
                return false;
            }
            CardRegistry scratch = *entry;
            scratch.UpdateFromSavedData(text);
            if (scratch.CurrentLevel < 0 || scratch.CurrentLevel > static_cast<int>(entry->card.upgradeLevels.size())) {
                why = "the saved card \"" + text + "\" has a level the card does not have";
                return false;
            }
        } catch (const std::exception& e) {
            why = e.what();
            return false;
        }
    }
    return true;
}

}  // namespace

GameData StateManager::GetCurrentGameData() const {
    GameData record;
    record.waveIndex = CurrentWave;
    if (const CardManager* cards = Cards()) record.upgrades = cards->GetSaveableData();
    if (const GunManager* guns = GunManager::Instance()) {
        record.weapons = guns->GetPurchasedGunSaveData();
        record.equippedWeapons = guns->GetEquippedGunSaveData();
    }
    record.remainTime = CurrentWaveTimer;
    record.levelProgress = LevelProgressInPercent;
    record.coins = Coins;
    record.hp = HP;
    record.shield = Shield;
    return record;
}

void StateManager::LoadSavedGame(const GameData& record) {
    CurrentWave = record.waveIndex;
    if (CardManager* cards = Cards()) {
        std::string why;
        if (CardsFit(*cards, record.upgrades, why))
            cards->UpdateFromSavedData(record.upgrades);  // recalculates the modifiers
        else {
            eng::Log::Errorf("StateManager: the saved run's cards are damaged ({}); the run goes on without them", why);
            cards->CalculateUpgrades();  // the permanent upgrades alone: the maxima the vitals are held to
        }
    }
    if (GunManager* guns = GunManager::Instance()) {
        // A damaged owned list leaves the default loadout, and the held list is then skipped.
        if (guns->UpdatePurchasedGunFromSavedData(record.weapons))
            guns->UpdateEquippedGunsFromSavedData(record.equippedWeapons);
    }
    CurrentWaveTimer = record.remainTime;
    LevelProgressInPercent = record.levelProgress;
    Coins = record.coins;
    // The cards are in, so the maxima are the run's: a record above them is damaged,
    // and the hero gets no more than his maximum (the shield's clamp below is silent).
    auto cut = [](const char* what, float value, float most) {
        if (!(value > most)) return value;
        eng::Log::Warningf("StateManager: the saved run holds {} {}, above the hero's maximum {}; the run goes on "
                           "with {}",
                           what, value, most, most);
        return most;
    };
    HP = cut("hit points", record.hp, MaxHP.finalValue);
    Shield = cut("shield", record.shield, MaxShield.finalValue);
    ChangeHp(0.0f);  // nothing yet: the game is not running
    ChangeShield(0.0f);  // clamps the shield to its maximum and refreshes its bar
    if (RunHud* hud = GetUIManager()) hud->setHealthUI();
    onCoinCollected.Invoke(Coins);
}

// [SECTION] Saving and clearing the record

void StateManager::SaveGame() {
    if (!gameIsRunning) return;
    if (reviveState != ReviveState::NotStarted && reviveState != ReviveState::Revive) return;
    WithNeighbour<RunSavedGame>([this](RunSavedGame& s) { s.SaveCurrentGame(*this); });
}

void StateManager::RemoveSavedGame() {
    WithNeighbour<RunSavedGame>([](RunSavedGame& s) { s.ResetSavedData(); });
}
