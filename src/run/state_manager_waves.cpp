// The waves: the one-second clock, the end of a wave and of the run, the pause.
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

// [SECTION] Per frame and the wave clock

void StateManager::Update() {
    float t = engine().time().deltaTime;
    OneSecondTimer += t;
    if (OneSecondTimer >= 1.0f) {
        onWaveUpdated.Invoke(CurrentWave);
        OneSecondTimer = 0.0f;  // the excess over one second is dropped
        HPRestoreFunc();
        EnemyWaveTimerFunc();
        // A sample a second of the play clock: the regain and restore between hits
        // log nothing else.
        if (gameIsRunning && !HeroIsDown())
            GameEventLog::Emit("vitals", {{"hp", HP}, {"shield", Shield}, {"max_hp", MaxHP.finalValue},
                                          {"max_shield", MaxShield.finalValue}});
    }
    ShieldRegainFunc();
    BoostSpeedTimerFunc();
    ReviveFunc();
}

void StateManager::ResetWave() {
    CurrentWave = -1;
    CurrentWaveTimer = 0;
    WaveTimerRunning = true;
    onWaveUpdated.Invoke(-1);
}

bool StateManager::IsLastWaveIndex() const {
    return !Waves.empty() && CurrentWave >= static_cast<int>(Waves.size()) - 1;
}

Wave StateManager::CurrentWaveData() const {
    if (Waves.empty() || CurrentWave < 0) return {};
    return Waves[static_cast<size_t>(std::min(CurrentWave, static_cast<int>(Waves.size()) - 1))];
}

void StateManager::StartWave() {
    if (Waves.empty()) {
        eng::Log::Error("StateManager: the level has no waves; the run cannot start (the level loader sets Waves)");
        return;
    }
    gameIsRunning = true;
    SetTimeScale(1.0f);
    CurrentWave += 1;
    const int last = static_cast<int>(Waves.size()) - 1;
    if (!endlessMode && CurrentWave > last) {
        // A saved run of another level (or an endless one) can point past this table:
        // the run goes on with this level's boss wave instead of reading past it.
        eng::Log::Warningf("StateManager: wave {} is past the level's {} waves; the boss wave starts", CurrentWave + 1,
                           Waves.size());
        CurrentWave = last;
    }
    if (endlessMode) WithNeighbour<RunLevelLoader>([](RunLevelLoader& l) { l.loadRandomMap(); });
    if (!IsLastWaveIndex() || endlessMode) {
        // Past the end of an endless table the last wave repeats (CurrentWaveData).
        CurrentWaveTimer = CurrentWaveData().Time;
        WaveTimerRunning = true;
        GameEventLog::Emit("wave_started", {{"wave", CurrentWave}, {"time", CurrentWaveTimer}, {"boss", false}});
        onWaveUpdated.Invoke(CurrentWave);
        onTimerUpdated.Invoke(CurrentWaveTimer);
    } else {
        GameEventLog::Emit("wave_started", {{"wave", CurrentWave}, {"time", 0}, {"boss", true}});
        FinalWave();
        onTimerUpdated.Invoke(0);
    }
}

void StateManager::FinalWave() {
    if (RunHud* hud = GetUIManager()) hud->ShowBossComing();
    IsBossWave = true;
    Play("Laugh");
}

void StateManager::EnemyWaveTimerFunc() {
    if (WaveTimerRunning && gameIsRunning) {
        CurrentWaveTimer = std::max(CurrentWaveTimer - 1, 0);
        onTimerUpdated.Invoke(CurrentWaveTimer);
    }
    if (CurrentWaveTimer <= 0) {
        if (WaveTimerRunning && gameIsRunning && !IsBossWave) BeforeEndWave();
        // A death while the enemies die (an explosion) can have stopped the game.
        if (CurrentWaveTimer == 0 && WaveTimerRunning && gameIsRunning && !IsBossWave) {
            WaveTimerRunning = false;
            EndWave();
        }
    }
    if (CurrentWaveTimer == 5 && gameIsRunning) Play("CountDown");
}

// [SECTION] End of a wave, of the run

void StateManager::BeforeEndWave() {
    ForEachNeighbour<RunSpawner>([](RunSpawner& s) { s.KillAllEnemies(); });
}

void StateManager::EndWave() {
    if (RunHud* hud = GetUIManager()) hud->ActivePerksShop();
    RewardGems = AddClamped(RewardGems, RewardGemAmounts);
    GameEventLog::Emit("wave_ended", {{"wave", CurrentWave}, {"reward_gems", RewardGems}});
    if (IsLastWaveIndex() && !endlessMode) {
        Win();
        return;
    }
    SaveGame();  // still running here, so it saves
    gameIsRunning = false;
    SetTimeScale(0.0f);
}

void StateManager::Settle() { AddToStoredCurrency(AddClamped(RewardGems, LootGems)); }

void StateManager::Win() {
    if (gameIsOver) return;
    if (RunHud* hud = GetUIManager()) hud->OnWin();
    gameIsRunning = false;
    // The completed day, the credit and the cleared record land together, or none
    // does: a kill between them would leave the day won, its gems unpaid and the won
    // day offered for resuming.
    InOneGroup([&] {
        WithNeighbour<RunLevelManager>([](RunLevelManager& l) { l.CompleteLevel(); });
        Settle();
        RemoveSavedGame();
    });
    UpdateGems();
    gameIsOver = true;
    GameEventLog::Emit("win", {{"wave", CurrentWave}});
    GameEventLog::Emit("settlement", {{"gems", AddClamped(RewardGems, LootGems)}, {"score", 0}});
}

void StateManager::Lose() {
    reviveState = ReviveState::WaitForUser;
    RemoveSavedGame();
    WithNeighbour<RunHero>([](RunHero& h) { h.Poop(); });
    if (RunHud* hud = GetUIManager()) hud->OnLose();
    Play("Lose");
    ForEachNeighbour<RunSpawner>([](RunSpawner& s) { s.StopAllEnemies(); });
    WithNeighbour<RunGuns>([](RunGuns& g) { g.ActiveGuns(false); });
    gameIsRunning = false;  // the time scale stays 1: the revive countdown runs on game time
    GameEventLog::Emit("lose", {{"wave", CurrentWave}});
}

void StateManager::FinalLose() {
    if (gameIsOver) return;
    InOneGroup([&] {
        if (endlessMode) SaveBestScore();
        reviveState = ReviveState::NotStarted;
        RemoveSavedGame();
        Settle();
    });
    UpdateGems();
    gameIsOver = true;
    GameEventLog::Emit("settlement",
                       {{"gems", AddClamped(RewardGems, LootGems)}, {"score", endlessMode ? AddClamped(0, static_cast<int64_t>(CurrentWave) * kScorePerWave) : 0}});
}

void StateManager::SaveBestScore() {
    int score = AddClamped(0, static_cast<int64_t>(CurrentWave) * kScorePerWave);
    StoredCounter stored(StorageCommonKeyType::Score);
    std::optional<int> best = ReadCounter(stored);
    if (best && *best < score) stored.Write(score);
}

void StateManager::Pause() {
    SaveGame();
    gameIsRunning = false;
    SetTimeScale(0.0f);
    GameEventLog::Emit("paused");
}

void StateManager::Resume() {
    gameIsRunning = true;
    SetTimeScale(1.0f);
    GameEventLog::Emit("resumed");
}

bool StateManager::IsPause() const { return engine().time().timeScale == 0.0f; }
