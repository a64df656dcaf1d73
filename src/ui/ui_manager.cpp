/*
 * Shows the state of the run on the HUD and turns pause, shop and end-of-run commands into screen
 * switches. Start subscribes to the run's coin, timer and wave events and then fills the widgets
 * once by hand, since earlier events were missed; health and shield arrive through direct calls
 * instead. Damage trails and the red vignette are coroutines that are restarted on each new hit.
 * Widgets are weak references, and one that is unset or gone is skipped.
 */
#include "ui/ui_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "persistence/storage_service.h"
#include "persistence/string_extensions.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/input/input_system.h"
#include "run/state_manager.h"
#include "ui/ui_service.h"

using Vantorel::CommonTools::StringExtensions;

namespace {

// Full bar at `max`; an empty bar when there is no maximum (a hero without shield).
float Ratio(float value, float max) { return max > 0.0f ? value / max : 0.0f; }

void SetFill(const eng::WeakRef<eng::Image>& image, float fill) {
    if (eng::Image* i = image.get()) i->SetFillAmount(fill);
}

void SetText(const eng::WeakRef<eng::Text>& text, const std::string& value) {
    if (eng::Text* t = text.get()) t->text = value;
}

void Play(const eng::WeakRef<eng::ClipAnimation>& animation) {
    if (eng::ClipAnimation* a = animation.get()) a->Play();
}

void SetTargets(const std::vector<eng::WeakRef<TextAnimation>>& counters, int target) {
    for (const auto& c : counters)
        if (TextAnimation* t = c.get()) t->targetValue = target;
}

// The stored level number as stored; a damaged text is reported once and the
// entry's default shown.
std::string StoredLevelNumber() {
    StorageService* service = StorageService::Instance();
    StorageData* entry = service ? service->GetData(StorageCommonKeyType::LevelNumber) : nullptr;
    // Without a storage service or entry there is no default to ask for, so level 1 is shown.
    if (!entry) return "1";
    try {
        std::string text = entry->Read();
        return text.empty() ? entry->defaultValue : text;
    } catch (const std::exception& e) {
        if (entry->ReportOnce()) eng::Log::Errorf("UIManager: the stored level number cannot be read ({})", e.what());
        return entry->defaultValue;
    }
}

constexpr float kShrinkDelay = 0.5f;     // the trailing fill holds this long after a hit
constexpr float kShrinkDuration = 2.0f;  // then closes in on the new fill over this long
constexpr float kVignetteStep = 0.2f;
constexpr float kVignetteHold = 2.0f;
constexpr float kVignetteFade = 1.0f;
constexpr float kProgressBarScale = 276.0f;  // bar width per 100 % of level progress
constexpr float kProgressBarMax = 100.0f;    // the bar never grows past this width
constexpr float kProgressBarHeight = 50.0f;
constexpr float kMarkerPulsePerSecond = 2.5f;  // the waiting level-up marker's beat

// Whole points, rounded up while any is left, so a living hero never reads 0.
int Points(float value) { return value <= 0.0f ? 0 : static_cast<int>(std::ceil(value - 1e-3f)); }

}  // namespace

// [SECTION] Callbacks

void UIManager::Awake() {
    // An instance that fails to claim the role must not register as the run's HUD.
    if (!ClaimInstance(this)) return;
    RunNeighbour<RunHud>::Register(*this);
}

void UIManager::Start() {
    setHealthUI();
    if (eng::Image* v = redVignetteSprite.get()) v->color.a = 0.0f;
    stateManager = StateManager::Instance();
    StateManager* run = Run();
    // The listeners are tied to this object as owner, which is how OnDestroy finds them again; the
    // flag keeps a second Start from adding them twice.
    if (run && !subscribed_) {
        run->onCoinCollected.AddListener(this, [this](int coins) { UpdateCoinCount(coins); });
        run->onTimerUpdated.AddListener(this, [this](int seconds) { UpdateTimer(seconds); });
        run->onWaveUpdated.AddListener(this, [this](int wave) { UpdateWaveText(wave); });
        subscribed_ = true;
    }
    // The run starts first (and may have resumed a saved run): show what it holds.
    UpdateCoinCount(run ? run->Coins : 0);
    // A negative wave index means no wave to show yet, so the wave and timer texts stay as they
    // are.
    if (run && run->CurrentWave >= 0) {
        UpdateWaveText(run->CurrentWave);
        UpdateTimer(run->CurrentWaveTimer);
    }
    SetText(dayText, run && run->endlessMode ? std::string("ENDLESS MODE") : fmt::format("DAY {}", StoredLevelNumber()));
    if (::UIService* screens = Screens()) screens->LoadOnlyUIByType(UIType::Game);
}

void UIManager::Update() {
    // The waiting level-up beats on real time: it shows through a slowed wave's end too.
    if (eng::Object* marker = levelUpWaitingMarker.get(); marker && marker->activeSelf()) {
        // The sine is shifted into 0..1 and makes 2.5 beats a second; the scale then runs from 1
        // to 1.25 and the alpha from 0.55 to 1.
        const float beat = 0.5f + 0.5f * std::sin(eng::Time::unscaledTime() * kMarkerPulsePerSecond * 6.2831853f);
        marker->transform().SetLocalScale({1.0f + 0.25f * beat, 1.0f + 0.25f * beat, 1.0f});
        if (auto* glow = marker->GetComponent<eng::Image>()) glow->color.a = 0.55f + 0.45f * beat;
    }
    eng::InputSystem* input = engine().GetSystem<eng::InputSystem>();
    if (!input || !input->pausePressed()) return;
    ::UIService* screens = UIService.get();
    // One button both pauses and resumes; the choice depends on whether the pause screen is
    // visible, not on the state of the run.
    TogglableUI* pause = screens ? screens->GetTogglableUIByType(UIType::Pause) : nullptr;
    if (pause && pause->UIRect && pause->UIRect->activeInHierarchy())
        OnHitResume();
    else
        OnHitPause();
}

// The listeners capture this object, so they must be gone from the run before it is. If the run no
// longer exists there is nothing to remove.
void UIManager::OnDestroy() {
    if (!subscribed_) return;
    if (StateManager* run = stateManager.get()) {
        run->onCoinCollected.RemoveAllListeners(this);
        run->onTimerUpdated.RemoveAllListeners(this);
        run->onWaveUpdated.RemoveAllListeners(this);
    }
    subscribed_ = false;
}

StateManager* UIManager::Run() const {
    // Falls back to the global instance so that calls arriving before Start still find the run.
    if (StateManager* run = stateManager.get()) return run;
    return StateManager::Instance();
}

::UIService* UIManager::Screens() const {
    // The member has the same name as its type, which is why the type is written ::UIService
    // throughout this class.
    if (::UIService* s = UIService.get()) return s;
    eng::Log::Warning("UIManager: no UIService is set; the run's screens do not switch");
    return nullptr;
}

// [SECTION] Run feed

void UIManager::setHealthUI() {
    StateManager* run = Run();
    if (!run) return;
    const float hp = Ratio(run->HP, run->MaxHP.finalValue);
    const float shield = Ratio(run->Shield, run->MaxShield.finalValue);
    SetFill(healthBarFill, hp);
    // The trailing fills start level with the real ones, so no loss is shown at first, and
    // lastHpFill_ becomes the baseline for the next hit.
    SetFill(healthBarTakenDamageFill, hp);
    SetFill(shieldFill, shield);
    SetFill(shieldTakenDamageFill, shield);
    lastHpFill_ = hp;
    ShowValues(*run);
}

std::string UIManager::HealthValue(float hp, float maxHp) { return fmt::format("HP {}/{}", Points(hp), Points(maxHp)); }

std::string UIManager::ShieldValue(float shield, float maxShield) {
    return fmt::format("{}/{}", Points(shield), Points(maxShield));
}

void UIManager::ShowValues(const StateManager& run) {
    SetText(healthValueText, HealthValue(run.HP, run.MaxHP.finalValue));
    SetText(shieldValueText, ShieldValue(run.Shield, run.MaxShield.finalValue));
}

void UIManager::UpdateCoinCount(int coins) {
    StateManager* run = Run();
    for (const auto& t : coinText) SetText(t, std::to_string(coins));
    if (run) {
        for (const auto& t : levelText) SetText(t, std::to_string(run->CurrentLevel));
        if (eng::RectTransform* bar = levelProgressRect.get()) {
            // A progress of 20 gives 20 * 276 / 100 = 55.2; from about 36.2 on the width stays at
            // 100.
            const float w =
                std::clamp(run->LevelProgressInPercent * kProgressBarScale / 100.0f, 0.0f, kProgressBarMax);
            bar->SetSizeDelta({w, kProgressBarHeight});
        }
        // Both factors are cut to whole numbers before they are multiplied: progress 40.7 at
        // difficulty 3 shows 40 * 3 = 120 out of 300.
        const int a = static_cast<int>(run->LevelProgressInPercent);
        const int b = static_cast<int>(run->LevelProgressDifficulty);
        SetText(levelProgressText,
                fmt::format("{}/{}", a * b, StringExtensions::ToText(run->LevelProgressDifficulty * 100.0f)));
        if (eng::Object* marker = levelUpWaitingMarker.get()) {
            const bool waiting = LevelUpWaiting(run->LevelProgressInPercent);
            // The state is set only when it changes, because this runs on every coin update.
            if (marker->activeSelf() != waiting) marker->SetActive(waiting);
        }
    }
    Play(coinCollectAnimation);
}

void UIManager::UpdateTimer(int seconds) {
    StateManager* run = Run();
    // A boss wave shows no countdown, whatever seconds are passed in.
    SetText(timerText, run && run->IsBossWave ? std::string("∞") : FormatTime(static_cast<float>(seconds)));
}

std::string UIManager::FormatTime(float seconds) {
    // 125 seconds become 2 minutes and a rest of 5, shown as 2:05; fractions are dropped, so 59.9
    // reads 0:59.
    const int minutes = static_cast<int>(std::floor(seconds / 60.0f));
    const int rest = static_cast<int>(std::floor(std::fmod(seconds, 60.0f)));
    return fmt::format("{}:{:02}", minutes, rest);
}

void UIManager::UpdateWaveText(int /*wave*/) {
    StateManager* run = Run();
    if (!run) return;
    // Missing texts are reported once, not on every wave, and the entries that do exist are still
    // filled.
    if (waveText.size() < 2 && !waveTextWarned_) {
        eng::Log::Warningf("UIManager: waveText has {} entries, 2 are needed", waveText.size());
        waveTextWarned_ = true;
    }
    // The run counts waves from 0 and the player from 1. The number comes from the run; the
    // event's argument is ignored.
    const int number = run->CurrentWave + 1;
    if (waveText.size() > 0) SetText(waveText[0], std::to_string(number));
    if (waveText.size() > 1)
        SetText(waveText[1], run->endlessMode ? fmt::format("{}/∞", number) : fmt::format("{}/{}", number, run->Waves.size()));
}

void UIManager::UpdateHealthBar(float /*takenDamage*/) {
    StateManager* run = Run();
    if (!run) return;
    const float fill = Ratio(run->HP, run->MaxHP.finalValue);
    SetFill(healthBarFill, fill);
    ShowValues(*run);
    // The run passes 0 for every change, so a loss is told by the fill itself: the
    // trailing fill holds the level before the hit and closes in, as the shield's does.
    if (fill < lastHpFill_) {
        if (eng::Image* trail = healthBarTakenDamageFill.get()) {
            // A second hit during the shrink must not make the trail jump down: with the trail at
            // 0.7 and the last fill at 0.5 it stays at 0.7.
            trail->SetFillAmount(std::max(trail->fillAmount(), lastHpFill_));
            // Two shrinks at once would pull the same image towards different targets.
            if (shrinkHp) StopRoutine(shrinkHp);
            shrinkHp = StartRoutine(ShrinkTakenDamage(fill, healthBarTakenDamageFill));
        }
        FlashRedVignette();
    } else if (eng::Image* trail = healthBarTakenDamageFill.get(); trail && trail->fillAmount() < fill) {
        trail->SetFillAmount(fill);
    }
    // Stored last, since the comparison and the trail above need the level before this change.
    lastHpFill_ = fill;
}

void UIManager::UpdateShield(float takenDamage) {
    StateManager* run = Run();
    if (!run) return;
    const float max = run->MaxShield.finalValue;
    SetFill(shieldFill, Ratio(run->Shield, max));
    ShowValues(*run);
    // A change without damage, such as a recharge, updates the bar and the numbers but leaves the
    // trail and the animation alone.
    if (takenDamage == 0.0f) return;
    // The shield has already been reduced when this is called, so adding the damage restores the
    // old level: 30 of 50 after a hit of 10 puts the trail at 0.8 and the bar at 0.6.
    SetFill(shieldTakenDamageFill, Ratio(run->Shield + takenDamage, max));
    if (shrinkShield) StopRoutine(shrinkShield);
    shrinkShield = StartRoutine(ShrinkTakenDamage(Ratio(run->Shield, max), shieldTakenDamageFill));
    Play(HpbarAnimation);
}

// The weak reference is passed by value so the coroutine owns its copy while suspended; it is
// looked up again after each wait because the image may have been destroyed meanwhile.
eng::Task<> UIManager::ShrinkTakenDamage(float targetFillAmount, eng::WeakRef<eng::Image> image) {
    co_await eng::WaitForSeconds{kShrinkDelay};
    float elapsed = 0.0f;
    while (elapsed < kShrinkDuration) {
        elapsed += eng::Time::deltaTime();
        eng::Image* img = image.get();
        if (!img) co_return;
        const float fill = img->fillAmount();
        // Each frame closes a growing share of the gap that is left, a quarter of it at 0.5 of 2
        // seconds. The clamp keeps a long frame from overshooting the target.
        img->SetFillAmount(fill + (targetFillAmount - fill) * std::clamp(elapsed / kShrinkDuration, 0.0f, 1.0f));
        co_await eng::NextFrame{};
    }
    if (eng::Image* img = image.get()) img->SetFillAmount(targetFillAmount);
}

void UIManager::FlashRedVignette() {
    eng::Image* v = redVignetteSprite.get();
    if (!v) return;
    // Hits add up: the first gives alpha 0.2, a second during the hold 0.4, and so on up to 1.
    // Each hit also restarts the hold, since the running fade is stopped.
    v->color.a = std::min(v->color.a + kVignetteStep, 1.0f);
    if (fadeOut) StopRoutine(fadeOut);
    fadeOut = StartRoutine(FadeOutVignette());
}

eng::Task<> UIManager::FadeOutVignette() {
    co_await eng::WaitForSeconds{kVignetteHold};
    float elapsed = 0.0f;
    while (elapsed < kVignetteFade) {
        elapsed += eng::Time::deltaTime();
        eng::Image* v = redVignetteSprite.get();
        if (!v) co_return;
        // Fades from whatever alpha the hits have built up, with the same growing share as the
        // damage trail.
        v->color.a += (0.0f - v->color.a) * std::clamp(elapsed / kVignetteFade, 0.0f, 1.0f);
        co_await eng::NextFrame{};
    }
    if (eng::Image* v = redVignetteSprite.get()) v->color.a = 0.0f;
}

void UIManager::SetSpeedBarFill(float fill) { SetFill(SpeedBarImage, fill); }

void UIManager::PlayRunButtonAnimation() { Play(runButtonAnimation); }

void UIManager::ShowBossComing() {
    if (eng::Object* banner = BossComing.get()) banner->SetActive(true);
}

void UIManager::UpdateEndUI() {
    StateManager* run = Run();
    if (!run) return;
    // The end screen's counters receive a target number instead of a text. Total gems are the sum
    // of both sources: 30 looted and 20 rewarded give 50.
    SetTargets(waveTextEnd, run->CurrentWave + 1);
    SetTargets(totalKillsText, run->TotalKills);
    SetTargets(totalGemsText, run->LootGems + run->RewardGems);
    SetTargets(lootGemsText, run->LootGems);
    SetTargets(rewardGemsText, run->RewardGems);
}

// [SECTION] Screen switching

void UIManager::OnHitPause() {
    StateManager* run = Run();
    // Only a wave in play pauses: resuming a stopped run would restart its clock.
    if (!run || !run->gameIsRunning) return;
    run->Pause();
    if (::UIService* s = Screens()) s->LoadUIByType(UIType::Pause, true);
}

void UIManager::OnHitResume() {
    // The run resumes even when no UIService is set; only the screen switch is lost then.
    if (StateManager* run = Run()) run->Resume();
    if (::UIService* s = Screens()) s->LoadOnlyUIByType(UIType::Game);
}

void UIManager::OnStartNextWave() {
    if (StateManager* run = Run()) run->StartWave();
    if (::UIService* s = Screens()) s->LoadOnlyUIByType(UIType::Game);
}

void UIManager::OnLose() {
    if (::UIService* s = Screens()) s->LoadOnlyUIByType(UIType::Lose, true);
    // The counters get their targets even if the screen could not be switched.
    UpdateEndUI();
}

void UIManager::OnWin() {
    if (::UIService* s = Screens()) s->LoadOnlyUIByType(UIType::Win, true);
    UpdateEndUI();
}

void UIManager::OnRevive() {
    // Switches the screen only; nothing here revives the hero or restarts the wave.
    if (::UIService* s = Screens()) s->LoadOnlyUIByType(UIType::Game, true);
}

void UIManager::ActivePerksShop() {
    // Opening or closing a shop does not touch the run's clock, so a caller that needs the run
    // stopped must see to it.
    if (::UIService* s = Screens()) s->LoadOnlyUIByType(UIType::PerksShop, true);
}

void UIManager::ActiveCharacterUpgradeShop() {
    if (::UIService* s = Screens()) s->LoadOnlyUIByType(UIType::UpgradeShop, true);
}

void UIManager::DisableCharacterUpgradeShop() {
    if (::UIService* s = Screens()) s->LoadOnlyUIByType(UIType::Game);
}
