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

// The run's creation and start. The rest of StateManager is one file a job:
// state_manager_waves, _coins, _save, _revive, _vitals and _damage.

using namespace state_manager_detail;

// [SECTION] Creation and the run start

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
