#pragma once
// The state of the level being played: waves and their one-second clock, running,
// paused and over, the coins (experience) and gems of the run, the in-run character
// level, and the hero's vitals and upgradable values. One per level scene
// (`StateManager::Instance()`; a later copy removes its own object).
//
// The neighbours it calls (HUD, spawners, guns, hero, cards, levels, currency
// display, saved run) are reached through run/run_neighbours.h; a missing one makes
// the call do nothing. Game events go to the event log (run/game_event_log.h).
//
// [SECTION] Run state and waves
// [SECTION] Vitals and modifiers
// [SECTION] Revive
// [SECTION] Operations: waves, coins and level, gems, end of the run
// [SECTION] Operations: vitals
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/single_instance.h"
#include "platform/core/task.h"
#include "platform/core/vector3.h"
#include "run/run_neighbours.h"
#include "run/wave.h"
#include "upgrades/upgradable_value.h"

// Where a lost run stands with its revive offer (the run's `reviveState`).
enum class ReviveState : int32_t {
    NotStarted = 0,         // no loss pending
    WaitForUser = 1,        // lost; the offer is open and counting down
    Revive = 2,             // a revive was granted; the watcher performs it next frame
    WaitForAdComplete = 3,  // the player chose the advertisement; its result is awaited
    Canceled = 4,           // the offer is over without revive; the watcher ends the run
};

class GameData;

class StateManager : public eng::Behaviour, public eng::SingleInstance<StateManager> {
public:
    StateManager();

    // [SECTION] Run state and waves
    bool endlessMode = false;    // no last wave, no boss, no win
    bool gameIsRunning = false;  // the wave is in play
    bool gameIsOver = false;     // won, or lost without revive: no further settlement
    int CurrentWave = -1;        // 0-based index into Waves; -1 before the first wave
    std::vector<Wave> Waves;     // set by the level loader before the run starts
    int TotalKills = 0;          // each enemy death adds 1
    int CurrentWaveTimer = 0;    // whole seconds left in the current wave
    bool WaveTimerRunning = true;
    int CurrentLevel = 1;                       // in-run character level, at least 1
    float LevelProgressInPercent = 0.0f;        // may pass 100 while a level-up is held back
    float LevelProgressGainInPercent = 10.0f;   // progress per coin pickup at level 1
    float LevelProgressDifficulty = 1.0f;       // divisor of that gain; never 0
    int Coins = 0;
    int CoinMultiplier = 100;  // coins per unit of a pickup's value
    int LootGems = 0;          // gems picked up in this run
    int RewardGems = 0;        // gems earned by finishing waves
    int RewardGemAmounts = 0;  // gems added to RewardGems at each wave's end

    // [SECTION] Vitals and modifiers (all single-precision)
    float HP = 100.0f;  // kept in [0, MaxHP]
    UpgradableValue MaxHP;
    UpgradableValue HPRestore;  // hit points per second
    UpgradableValue Armor;      // flat amount off every hit
    float Shield = 0.0f;        // kept in [0, MaxShield]
    int ShieldPartCount = 3;
    UpgradableValue MaxShield;
    UpgradableValue MaxShieldProtectionAtOnce;
    UpgradableValue ShieldRegainFactor;  // shield points per second while regenerating
    bool IsShieldRecovered = true;
    float ShieldRegainDelayTimer = 0.0f;
    UpgradableValue ShieldRegainDelay;
    bool IsShieldReadyForRegain = true;
    UpgradableValue PickupRange;  // world units added to the hero's pickup radius
    UpgradableValue Damage;       // percent of the bullet's damage
    UpgradableValue AttackSpeed;  // percent added to every gun's fire rate
    UpgradableValue CritDamage;   // flat bonus of a critical hit
    UpgradableValue Range;        // percent of the gun's range
    UpgradableValue CritChance;   // percent
    UpgradableValue Speed;
    UpgradableValue BoostSpeedAmount;
    bool IsBoostSpeedRecharged = false;
    bool IsBoostSpeedEnabled = false;
    float BoostSpeedTimer = 0.0f;  // left while on; below 0 while recharging
    UpgradableValue BoostSpeedTime;
    UpgradableValue BoostSpeedRechargeTime;

    // [SECTION] Revive
    ReviveState reviveState = ReviveState::NotStarted;

    // The HUD's feed. Raised with the new Coins / the seconds left / CurrentWave.
    eng::Event<int> onCoinCollected;
    eng::Event<int> onTimerUpdated;
    eng::Event<int> onWaveUpdated;

    // Every modifier above, for the card manager (filled by InitializeUpgradableValues).
    std::vector<std::reference_wrapper<UpgradableValue>> upgradableValues;

    float OneSecondTimer = 0.0f;  // scaled seconds towards the next one-second tick
    bool IsBossWave = false;      // the last wave is in play; never cleared in the run

    // [SECTION] Callbacks
    void Awake() override;
    void Start() override;  // the run start
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

    // [SECTION] Operations: waves, coins and level, gems, end of the run
    void StartWave();
    void ResetWave();
    void EnemyWaveTimerFunc();  // the one-second tick
    void BeforeEndWave();       // every active spawner kills its enemies
    void EndWave();
    void FinalWave();
    void Win();
    void Lose();
    // The end of a lost run once its revive offer was declined or lapsed.
    void FinalLose();
    void Pause();
    void Resume();
    bool IsPause() const;
    void GetCoin(int amount);
    void DecreaseCoin(int amount);  // callers test Purchasable first
    bool Purchasable(int price) const;
    void GetGem(int amount);
    void UpdateGems();
    void BackPackCoins();
    void CheckIncreaseLevel();
    void IncreaseLevel();
    void OnPlayerUpgraded();
    void SaveBestScore();
    // The HUD, looked up at every call; nullptr when the scene has none.
    RunHud* GetUIManager() const;
    // Writes the saved run while a wave is in play and no loss is pending.
    void SaveGame();
    void RemoveSavedGame();
    // The record of the run as it stands (run/state_manager_save.cpp).
    GameData GetCurrentGameData() const;
    // Applies a loaded record during the run start, before the first wave starts:
    // the wave (replayed from its start), cards, guns, coins, progress and vitals.
    void LoadSavedGame(const GameData& record);
    // The revive watcher, every frame (also at time scale 0).
    void ReviveFunc();
    void ResetRevive();
    // The wave the timers and spawners use: Waves[CurrentWave], the last entry once an
    // endless run has gone past the table; a zero wave when the table is empty.
    Wave CurrentWaveData() const;
    // True while the wave being played is the table's last entry (or past it).
    bool IsLastWaveIndex() const;

    // [SECTION] Operations: vitals
    // A hit through armour, shield and hit points. While the hero is down (a loss
    // waits for its revive decision) or the run is over, nothing hits him: no shake,
    // no shield drained, nothing logged.
    // `by` names what hit the hero (an enemy kind) for the event log.
    void TakeDamage(float damage, std::string_view by = "unknown");
    // Lost and not yet revived (the revive offer, an ad awaited, the revive about to
    // stand him up), or the run is over.
    bool HeroIsDown() const { return gameIsOver || reviveState != ReviveState::NotStarted; }
    void ChangeHp(float amount);
    void SetHp(float amount);
    void ChangeShield(float segments);
    void SetShield(float amount);
    void EnableBoostSpeed();
    float GetFinalPlayerSpeed() const;
    // Rolls the damage of one bullet (spread and critical hit) and shows its number.
    float GetFinalEnemyDamage(float bulletDamage, eng::Vector3 enemyLocation);
    // The same roll with its two draws given: r in [0, 1] decides the critical hit
    // (r <= CritChance / 100), k in -5..4 is the spread.
    float RollEnemyDamage(float bulletDamage, float r, int k, bool& critical) const;
    float GetFinalGunRange(float rawRange) const;
    // Attack speed a in percent raises a gun's volleys per second to
    // rate × (1 + a / 100), so its interval becomes interval ÷ (1 + a / 100);
    // a below -90 counts as -90.
    static constexpr float kMinAttackSpeed = -90.0f;
    float GetFinalFireRate(float rawFireRate) const;
    float GetFinalFireInterval(float rawInterval) const;
    // The radius inside which pickups fly to the hero: his base radius plus
    // PickupRange, never below kMinPickupRadius.
    static constexpr float kMinPickupRadius = 0.1f;
    float GetFinalPickupRadius(float baseRadius) const;
    void InitializeUpgradableValues();
    std::vector<std::reference_wrapper<UpgradableValue>>& GetUpgradableValues();
    void HPRestoreFunc();
    void ShieldRegainFunc();
    void BoostSpeedTimerFunc();
    float ShieldSegmentSize() const;

private:
    eng::Task<> Revive();
    void SetTimeScale(float scale);
    void Play(const char* sound) const;
    // Stored Currency += RewardGems + LootGems, once, at a win or the final loss.
    void Settle();
    // The event log's `run_values`: the upgradable values the run starts with.
    void EmitRunValues() const;
    float FireRateFactor() const;
};
