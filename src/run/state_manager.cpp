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

// [SECTION] Helpers
// [SECTION] Creation and the run start
// [SECTION] Per frame and the wave clock
// [SECTION] End of a wave, of the run
// [SECTION] Coins, level and gems
// [SECTION] Saved run and revive
// [SECTION] Vitals and modifiers

namespace {

using Vantorel::CommonTools::StringExtensions;

constexpr int kBackpackStartCoins = 1000;
constexpr int kScorePerWave = 125;

// Whole-number tallies saturate at the int range instead of overflowing (which
// would be undefined): a balance never wraps round to a negative one.
int AddClamped(int a, int64_t b) {
    int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// Clamp as the run has always clamped: below the floor is the floor, above the
// ceiling is the ceiling (so a negative maximum gives the maximum).
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

StorageData* StoredEntry(StorageCommonKeyType key) {
    StorageService* service = StorageService::Instance();
    if (!service) return nullptr;
    StorageData* entry = service->GetData(key);
    if (!entry) eng::Log::Errorf("StateManager: no stored entry '{}'", StorageCommonKeys::MemberName(key));
    return entry;
}

// The stored value as `parse` reads it, or none (logged) when the text is damaged:
// the caller then writes nothing over it.
template <class Parse>
auto ReadStored(StorageCommonKeyType key, Parse parse) -> std::optional<decltype(parse(std::string_view{}))> {
    StorageData* entry = StoredEntry(key);
    if (!entry) return std::nullopt;
    try {
        return parse(entry->Read());
    } catch (const std::exception& e) {
        eng::Log::Errorf("StateManager: the stored '{}' cannot be read ({}); it is left as it is",
                         StorageCommonKeys::MemberName(key), e.what());
        return std::nullopt;
    }
}

std::optional<int> ReadStoredInt(StorageCommonKeyType key) {
    return ReadStored(key, [](std::string_view t) { return StringExtensions::ToInt(t); });
}

std::optional<bool> ReadStoredBool(StorageCommonKeyType key) {
    return ReadStored(key, [](std::string_view t) { return StringExtensions::ToBool(t); });
}

void WriteStored(StorageCommonKeyType key, int value) {
    if (StorageData* entry = StoredEntry(key)) entry->Write(value);
}

void WriteStored(StorageCommonKeyType key, bool value) {
    if (StorageData* entry = StoredEntry(key)) entry->Write(value);
}

void AddToStoredCurrency(int gems) {
    if (gems == 0) return;
    if (std::optional<int> balance = ReadStoredInt(StorageCommonKeyType::Currency))
        WriteStored(StorageCommonKeyType::Currency, AddClamped(*balance, gems));
}

// Runs `writes` as one group when a preference store is there to hold it.
void InOneGroup(const std::function<void()>& writes) {
    if (StorageService::Instance())
        StorageService::WriteGroup(writes);
    else
        writes();
}

}  // namespace

// [SECTION] Creation and the run start

StateManager::StateManager() {
    // Cards and permanent upgrades reach a value through its area only.
    MaxHP.DataType = EffectArea::HP;
    HPRestore.DataType = EffectArea::HPRestore;
    Armor.DataType = EffectArea::Armor;
    MaxShield.DataType = EffectArea::Shield;
    MaxShieldProtectionAtOnce.DataType = EffectArea::ShieldProtectionAtOnce;
    ShieldRegainFactor.DataType = EffectArea::ShieldRegainFactor;
    ShieldRegainDelay.DataType = EffectArea::ShieldRegainDelay;
    PickupRange.DataType = EffectArea::PickupRange;
    Damage.DataType = EffectArea::Damage;
    AttackSpeed.DataType = EffectArea::FireSpeed;
    CritDamage.DataType = EffectArea::CritDamage;
    Range.DataType = EffectArea::Range;
    CritChance.DataType = EffectArea::CritChance;
    Speed.DataType = EffectArea::Speed;
    BoostSpeedAmount.DataType = EffectArea::BoostSpeed;
    BoostSpeedTime.DataType = EffectArea::BoostSpeedTime;
    BoostSpeedRechargeTime.DataType = EffectArea::BoostSpeedRechargeTime;
    MaxHP.value = MaxHP.baseValue = MaxHP.finalValue = 100.0f;
}

void StateManager::Awake() {
    if (!ClaimInstance(this)) return;
    // The menu's endless request is consumed by the first level scene after it.
    if (ReadStoredBool(StorageCommonKeyType::EndlessMode).value_or(false)) {
        WriteStored(StorageCommonKeyType::EndlessMode, false);
        endlessMode = true;
    }
    // Every change of the coins, also the gun shop's doubling, reaches the event log.
    onCoinCollected.AddListener(this, [](int coins) { GameEventLog::Emit("coins_changed", {{"coins", coins}}); },
                                "event log");
}

void StateManager::Start() {
    ResetWave();
    RunSavedGame* saved = RunNeighbour<RunSavedGame>::Find();
    RunLevelManager* levels = RunNeighbour<RunLevelManager>::Find();
    if (saved && levels && saved->IsGameSaved() && levels->isSavedGame()) {
        saved->LoadSavedGame(*this);
    } else {
        if (levels) levels->SetSavedGame(false);
        RemoveSavedGame();
    }
    GameEventLog::Emit("run_started", {{"endless", endlessMode}, {"waves", static_cast<int>(Waves.size())}});
    StartWave();
    WithNeighbour<RunCards>([](RunCards& c) { c.CalculateUpgrades(); });
    EmitRunValues();
    reviveState = ReviveState::NotStarted;
    BackPackCoins();
}

void StateManager::OnDestroy() { onCoinCollected.RemoveAllListeners(this); }

// After the permanent upgrades (and a resumed run's cards) are applied, so a level
// bought in the menu shows in the run's starting numbers.
void StateManager::EmitRunValues() const {
    GameEventLog::Emit("run_values", {{"max_hp", MaxHP.Get()},
                                      {"hp_restore", HPRestore.Get()},
                                      {"armor", Armor.Get()},
                                      {"max_shield", MaxShield.Get()},
                                      {"shield_at_once", MaxShieldProtectionAtOnce.Get()},
                                      {"shield_regain", ShieldRegainFactor.Get()},
                                      {"shield_regain_delay", ShieldRegainDelay.Get()},
                                      {"pickup_range", PickupRange.Get()},
                                      {"damage", Damage.Get()},
                                      {"attack_speed", AttackSpeed.Get()},
                                      {"crit_damage", CritDamage.Get()},
                                      {"crit_chance", CritChance.Get()},
                                      {"range", Range.Get()},
                                      {"speed", Speed.Get()},
                                      {"boost_speed", BoostSpeedAmount.Get()},
                                      {"boost_time", BoostSpeedTime.Get()},
                                      {"boost_recharge", BoostSpeedRechargeTime.Get()}});
}

void StateManager::OnApplicationPause(bool) { SaveGame(); }
void StateManager::OnApplicationFocus(bool) { SaveGame(); }
void StateManager::OnApplicationQuit() { SaveGame(); }

RunHud* StateManager::GetUIManager() const { return RunNeighbour<RunHud>::Find(); }

void StateManager::SetTimeScale(float scale) { engine().SetTimeScale(scale); }

void StateManager::Play(const char* sound) const {
    if (SFXService* sfx = SFXService::Instance()) sfx->Play(sound);
}

// [SECTION] Per frame and the wave clock

void StateManager::Update() {
    float t = engine().time().deltaTime;
    OneSecondTimer += t;
    if (OneSecondTimer >= 1.0f) {
        onWaveUpdated.Invoke(CurrentWave);
        OneSecondTimer = 0.0f;  // the excess over one second is dropped
        HPRestoreFunc();
        EnemyWaveTimerFunc();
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
    std::optional<int> best = ReadStoredInt(StorageCommonKeyType::Score);
    if (best && *best < score) WriteStored(StorageCommonKeyType::Score, score);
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

// [SECTION] Coins, level and gems

void StateManager::GetCoin(int amount) {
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
    std::optional<int> bonuses = ReadStoredInt(StorageCommonKeyType::BackpackStartCoin);
    if (!bonuses || *bonuses <= 0) return;
    WriteStored(StorageCommonKeyType::BackpackStartCoin, *bonuses - 1);  // used up before it is given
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
    LootGems = AddClamped(LootGems, amount);
    AddToStoredCurrency(amount);
    UpdateGems();
}

void StateManager::UpdateGems() {
    WithNeighbour<RunCurrencyDisplay>([](RunCurrencyDisplay& c) { c.UpdateUIs(); });
}

// [SECTION] Saved run and revive

void StateManager::SaveGame() {
    if (!gameIsRunning) return;
    if (reviveState != ReviveState::NotStarted && reviveState != ReviveState::Revive) return;
    WithNeighbour<RunSavedGame>([this](RunSavedGame& s) { s.SaveCurrentGame(*this); });
}

void StateManager::RemoveSavedGame() {
    WithNeighbour<RunSavedGame>([](RunSavedGame& s) { s.ResetSavedData(); });
}

void StateManager::ReviveFunc() {
    switch (reviveState) {
        case ReviveState::Canceled:
            FinalLose();
            break;
        case ReviveState::Revive:
            StartRoutine(Revive());
            reviveState = ReviveState::NotStarted;
            break;
        default:
            break;
    }
}

void StateManager::ResetRevive() { reviveState = ReviveState::NotStarted; }

eng::Task<> StateManager::Revive() {
    // Runs at once up to its wait, so reviveState still reads Revive and the save counts.
    WithNeighbour<RunHero>([](RunHero& h) { h.Revive(); });
    SetHp(MaxHP.finalValue);
    SetShield(MaxShield.finalValue);
    if (RunHud* hud = GetUIManager()) hud->OnRevive();
    gameIsRunning = true;
    SaveGame();
    WithNeighbour<RunGuns>([](RunGuns& g) { g.ActiveGuns(true); });
    GameEventLog::Emit("revived", {{"hp", HP}, {"shield", Shield}});
    co_await eng::WaitForSeconds{1.0f};
    ForEachNeighbour<RunSpawner>([](RunSpawner& s) { s.ActiveEnemies(); });
}

// [SECTION] Vitals and modifiers

float StateManager::ShieldSegmentSize() const {
    return MaxShield.finalValue / static_cast<float>(ShieldPartCount);
}

void StateManager::TakeDamage(float damage) {
    // The enemies standing round the fallen hero would otherwise drain his shield
    // through the whole revive offer.
    if (HeroIsDown()) return;
    WithNeighbour<RunCameraShake>([](RunCameraShake& c) { c.Shake(); });  // also for hits that do nothing
    float d = damage - Armor.finalValue;
    if (d <= 0.0f) {
        GameEventLog::Emit("damage_taken",
                           {{"amount", damage}, {"armor", Armor.finalValue}, {"shield", Shield}, {"hp", HP}});
        return;
    }
    float absorbed = std::min({d, Shield, MaxShieldProtectionAtOnce.finalValue});
    Shield -= absorbed;
    if (RunHud* hud = GetUIManager()) hud->UpdateShield(absorbed);
    float rest = d - absorbed;
    // Logged before the hit points change, so a fatal hit comes before its "lose".
    float hpAfter = rest > 0.0f && gameIsRunning ? Clamp(HP - rest, 0.0f, MaxHP.finalValue) : HP;
    GameEventLog::Emit("damage_taken",
                       {{"amount", damage}, {"armor", Armor.finalValue}, {"shield", Shield}, {"hp", hpAfter}});
    if (rest > 0.0f) ChangeHp(-rest);
}

void StateManager::ChangeHp(float amount) {
    if (!gameIsRunning) return;
    HP = Clamp(HP + amount, 0.0f, MaxHP.finalValue);
    if (HP == 0.0f) Lose();
    if (RunHud* hud = GetUIManager()) hud->UpdateHealthBar(0.0f);
}

void StateManager::SetHp(float amount) {
    HP = Clamp(amount, 0.0f, MaxHP.finalValue);
    if (HP == 0.0f && gameIsRunning) Lose();
    if (RunHud* hud = GetUIManager()) hud->UpdateHealthBar(0.0f);
}

void StateManager::ChangeShield(float segments) {
    Shield = Clamp(Shield + ShieldSegmentSize() * segments, 0.0f, MaxShield.finalValue);
    if (RunHud* hud = GetUIManager()) hud->UpdateShield(0.0f);
}

void StateManager::SetShield(float amount) {
    Shield = Clamp(amount, 0.0f, MaxShield.finalValue);
    if (RunHud* hud = GetUIManager()) hud->UpdateShield(0.0f);
}

void StateManager::HPRestoreFunc() {
    if (HP < MaxHP.finalValue) ChangeHp(std::min(MaxHP.finalValue - HP, HPRestore.finalValue));
}

void StateManager::ShieldRegainFunc() {
    float t = engine().time().deltaTime;
    float segment = ShieldSegmentSize();
    float gain = std::min(MaxShield.finalValue - Shield, ShieldRegainFactor.finalValue * t);
    // False when this step would reach the top of the shield's segment, and when gain is 0.
    bool inside = std::fmod(Shield + gain, segment) > std::fmod(Shield, segment);
    if (!inside && !IsShieldRecovered) {
        IsShieldRecovered = true;
        IsShieldReadyForRegain = false;
        ShieldRegainDelayTimer = 0.0f;
    }
    if (IsShieldRecovered && !IsShieldReadyForRegain) ShieldRegainDelayTimer += t;
    if (ShieldRegainDelayTimer >= ShieldRegainDelay.finalValue && !IsShieldReadyForRegain) {
        IsShieldReadyForRegain = true;
        ShieldRegainDelayTimer = 0.0f;
    }
    if (Shield < MaxShield.finalValue && inside && Shield > 0.0f && IsShieldReadyForRegain) {
        Shield += gain;
        if (RunHud* hud = GetUIManager()) hud->UpdateShield(0.0f);
        IsShieldRecovered = false;
    }
}

void StateManager::EnableBoostSpeed() {
    if (!IsBoostSpeedRecharged) return;
    IsBoostSpeedRecharged = false;
    IsBoostSpeedEnabled = true;
    BoostSpeedTimer = BoostSpeedTime.finalValue;
    if (RunHud* hud = GetUIManager()) hud->PlayRunButtonAnimation();
    WithNeighbour<RunHero>([](RunHero& h) { h.SetRunParticle(true); });
}

void StateManager::BoostSpeedTimerFunc() {
    if (IsBoostSpeedRecharged) return;
    float t = engine().time().deltaTime;
    BoostSpeedTimer -= t;
    if (BoostSpeedTimer <= 0.0f && IsBoostSpeedEnabled) {
        IsBoostSpeedEnabled = false;
        WithNeighbour<RunHero>([](RunHero& h) { h.SetRunParticle(false); });
    }
    if (BoostSpeedTimer <= -BoostSpeedRechargeTime.finalValue && !IsBoostSpeedRecharged) IsBoostSpeedRecharged = true;
    // A length of 0 would make the bar's fill no number; it shows full instead.
    float span = IsBoostSpeedEnabled ? BoostSpeedTime.finalValue : BoostSpeedRechargeTime.finalValue;
    float fill = span > 0.0f ? (IsBoostSpeedEnabled ? BoostSpeedTimer : std::fabs(BoostSpeedTimer)) / span : 1.0f;
    if (RunHud* hud = GetUIManager()) hud->SetSpeedBarFill(fill);
}

float StateManager::GetFinalPlayerSpeed() const {
    return IsBoostSpeedEnabled ? Speed.finalValue + BoostSpeedAmount.finalValue : Speed.finalValue;
}

float StateManager::RollEnemyDamage(float bulletDamage, float r, int k, bool& critical) const {
    critical = r <= CritChance.finalValue / 100.0f;
    float damage = (Damage.finalValue * bulletDamage) / 100.0f + bulletDamage + static_cast<float>(k);
    if (critical) damage += CritDamage.finalValue;
    return damage;
}

float StateManager::GetFinalEnemyDamage(float bulletDamage, eng::Vector3 enemyLocation) {
    float r = eng::Random::value();
    int k = eng::Random::Range(-5, 5);  // -5 to 4
    bool critical = false;
    float damage = RollEnemyDamage(bulletDamage, r, k, critical);
    WithNeighbour<RunHitText>([&](RunHitText& h) {
        h.HitUI(enemyLocation, static_cast<int>(std::floor(damage)), critical);
    });
    return damage;
}

float StateManager::GetFinalGunRange(float rawRange) const { return (Range.finalValue * rawRange) / 100.0f + rawRange; }

float StateManager::FireRateFactor() const {
    // Attack speed is a percentage of the gun's own rate: +50 fires 1.5 times as often.
    // A value below -90 counts as -90, so a stack of decreases slows a gun tenfold at
    // most and never stops it or turns the interval negative.
    return 1.0f + std::max(AttackSpeed.finalValue, kMinAttackSpeed) / 100.0f;
}

float StateManager::GetFinalFireRate(float rawFireRate) const { return rawFireRate * FireRateFactor(); }

float StateManager::GetFinalFireInterval(float rawInterval) const { return rawInterval / FireRateFactor(); }

float StateManager::GetFinalPickupRadius(float baseRadius) const {
    return std::max(baseRadius + PickupRange.finalValue, kMinPickupRadius);
}

void StateManager::InitializeUpgradableValues() {
    upgradableValues = {MaxHP,     HPRestore,   Armor,      MaxShield,  MaxShieldProtectionAtOnce, ShieldRegainFactor,
                        ShieldRegainDelay, PickupRange, Damage, AttackSpeed, CritDamage, CritChance, Speed,
                        BoostSpeedAmount,  BoostSpeedTime, BoostSpeedRechargeTime, Range};
}

std::vector<std::reference_wrapper<UpgradableValue>>& StateManager::GetUpgradableValues() {
    if (upgradableValues.empty()) InitializeUpgradableValues();
    return upgradableValues;
}
