// The run's coins and character level, and its gems (the stored balance too).
#include "run/state_manager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>

#include "audio/sfx_service.h"
#include "persistence/storage_service.h"
#include "persistence/string_extensions.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "run/game_event_log.h"
#include "run/state_manager_stored.h"

using namespace state_manager_detail;

// [SECTION] Coins, level and gems

void StateManager::GetCoin(int amount) {
    // The run's figures stand still once the hero is down or the run is over.
    if (HeroIsDown()) return;
    Coins = AddClamped(Coins, static_cast<int64_t>(amount) * CoinMultiplier);
    // Single-precision, in this order: the same step for every pickup, whatever its amount.
    LevelProgressInPercent +=
        (LevelProgressGainInPercent * (1.0f / static_cast<float>(CurrentLevel))) / LevelProgressDifficulty;
    onCoinCollected.Invoke(Coins);
    CheckIncreaseLevel();
}

void StateManager::DecreaseCoin(int amount) {
    Coins = AddClamped(Coins, -static_cast<int64_t>(amount));
    onCoinCollected.Invoke(Coins);
}

bool StateManager::Purchasable(int price) const { return Coins >= price; }

void StateManager::BackPackCoins() {
    StoredCounter stored(StorageCommonKeyType::BackpackStartCoin);
    std::optional<int> bonuses = ReadCounter(stored);
    if (!bonuses || *bonuses <= 0) return;
    stored.Write(*bonuses - 1);  // used up before it is given
    Coins = AddClamped(Coins, kBackpackStartCoins);
    onCoinCollected.Invoke(Coins);
}

void StateManager::CheckIncreaseLevel() {
    // Held back in a wave's last three seconds and for the whole boss wave (timer 0).
    if (LevelProgressInPercent >= 100.0f && gameIsRunning && CurrentWaveTimer > 3) {
        LevelProgressInPercent -= 100.0f;
        IncreaseLevel();
    }
}

void StateManager::IncreaseLevel() {
    SaveGame();
    gameIsRunning = false;
    SetTimeScale(0.0f);
    CurrentLevel += 1;
    if (RunHud* hud = GetUIManager()) hud->ActiveCharacterUpgradeShop();
    WithNeighbour<RunCards>([](RunCards& c) { c.GetRandomCards(); });
    Play("LevelUp");
    GameEventLog::Emit("level_up", {{"level", CurrentLevel}});
}

void StateManager::OnPlayerUpgraded() {
    gameIsRunning = true;
    SetTimeScale(1.0f);
    if (RunHud* hud = GetUIManager()) hud->DisableCharacterUpgradeShop();
    WithNeighbour<RunCards>([](RunCards& c) { c.CalculateUpgrades(); });
}

void StateManager::GetGem(int amount) {
    if (HeroIsDown()) return;
    LootGems = AddClamped(LootGems, amount);
    AddToStoredCurrency(amount);
    UpdateGems();
}

void StateManager::UpdateGems() {
    WithNeighbour<RunCurrencyDisplay>([](RunCurrencyDisplay& c) { c.UpdateUIs(); });
}
