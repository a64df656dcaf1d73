// The hero's hit points and shield, the boost, and the upgradable values.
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

// [SECTION] Vitals and modifiers

float StateManager::ShieldSegmentSize() const {
    return MaxShield.finalValue / static_cast<float>(ShieldPartCount);
}

void StateManager::TakeDamage(float damage, std::string_view by) {
    // The enemies standing round the fallen hero would otherwise drain his shield
    // through the whole revive offer.
    if (HeroIsDown()) return;
    WithNeighbour<RunCameraShake>([](RunCameraShake& c) { c.Shake(); });  // also for hits that do nothing
    float d = damage - Armor.finalValue;
    if (d <= 0.0f) {
        GameEventLog::Emit("damage_taken",
                           {{"amount", damage}, {"armor", Armor.finalValue}, {"shield", Shield}, {"hp", HP}, {"by", by}});
        return;
    }
    float absorbed = std::min({d, Shield, MaxShieldProtectionAtOnce.finalValue});
    Shield -= absorbed;
    if (RunHud* hud = GetUIManager()) hud->UpdateShield(absorbed);
    float rest = d - absorbed;
    // Logged before the hit points change, so a fatal hit comes before its "lose".
    float hpAfter = rest > 0.0f && gameIsRunning ? Clamp(HP - rest, 0.0f, MaxHP.finalValue) : HP;
    GameEventLog::Emit("damage_taken",
                       {{"amount", damage}, {"armor", Armor.finalValue}, {"shield", Shield}, {"hp", hpAfter}, {"by", by}});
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
