#pragma once
// The heads-up display of a level scene: health and shield bars with their trailing
// damage-taken fills, the boost bar, the wave number and timer, the coin counters,
// the in-run character level and its progress bar, the day label, the boss banner,
// and the switching between the game screen and the run's other screens (pause,
// between-waves shop, level-up choice, win, lose) through the scene's UIService.
//
// One per level scene (`UIManager::Instance()`; a later copy removes its own
// object). It registers itself as the run's HUD (RunNeighbour<RunHud>) and listens
// to the run's three events (coins, timer, wave) from its Start until it is removed.
//
// [SECTION] Scene references
// [SECTION] Callbacks
// [SECTION] Run feed (events and calls of the run)
// [SECTION] Screen switching
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/single_instance.h"
#include "platform/core/task.h"
#include "platform/core/weak_ref.h"
#include "platform/presentation/clip_animation.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "run/run_neighbours.h"
#include "ui/text_animation.h"

class StateManager;
class UIService;

class UIManager : public eng::Behaviour, public RunHud, public eng::SingleInstance<UIManager> {
public:
    // [SECTION] Scene references (set by the level scene; any may be missing)
    eng::WeakRef<eng::RectTransform> healthBarRect;       // frame of the health bar (not driven)
    eng::WeakRef<eng::Image> healthBarFill;               // HP ÷ MaxHP
    eng::WeakRef<eng::Image> healthBarTakenDamageFill;    // trailing fill behind the health fill
    eng::WeakRef<eng::Image> shieldFill;                  // Shield ÷ MaxShield (empty when MaxShield is 0)
    eng::WeakRef<eng::Image> shieldTakenDamageFill;       // trailing fill, shrinking after a hit
    eng::WeakRef<eng::Image> redVignetteSprite;           // full-screen red overlay, alpha 0 at start
    eng::WeakRef<eng::Image> SpeedBarImage;               // boost bar, driven by the run
    eng::WeakRef<eng::Text> timerText;                    // wave time left, "∞" in the boss wave
    eng::WeakRef<eng::Text> dayText;                      // "DAY 7" or "ENDLESS MODE"
    eng::WeakRef<eng::Text> levelProgressText;            // character-level progress figures
    eng::WeakRef<eng::Text> healthValueText;              // "HP 83/100" on the health bar
    eng::WeakRef<eng::Text> shieldValueText;              // "42/50" on the shield bar
    // Shown, pulsing, while a level-up is held back (progress at or past 100 %).
    eng::WeakRef<eng::Object> levelUpWaitingMarker;
    std::vector<eng::WeakRef<eng::Text>> coinText;        // coin counters (all the same value)
    std::vector<eng::WeakRef<eng::Text>> levelText;       // character-level counters
    std::vector<eng::WeakRef<eng::Text>> waveText;        // [0] wave number, [1] "3/10" or "3/∞"
    std::vector<eng::WeakRef<TextAnimation>> waveTextEnd;     // end-screen counters ...
    std::vector<eng::WeakRef<TextAnimation>> totalKillsText;
    std::vector<eng::WeakRef<TextAnimation>> totalGemsText;   // loot + reward gems
    std::vector<eng::WeakRef<TextAnimation>> lootGemsText;
    std::vector<eng::WeakRef<TextAnimation>> rewardGemsText;
    eng::WeakRef<eng::RectTransform> levelProgressRect;  // progress bar, resized by code
    eng::WeakRef<eng::ClipAnimation> coinCollectAnimation;  // played on every coin change
    eng::WeakRef<eng::ClipAnimation> runButtonAnimation;    // played when the boost starts
    eng::WeakRef<eng::ClipAnimation> HpbarAnimation;        // played when the shield takes a hit
    eng::WeakRef<eng::Object> BossComing;                   // boss banner, shown at the boss wave
    eng::WeakRef<StateManager> stateManager;                // StateManager::Instance() at Start
    eng::WeakRef<::UIService> UIService;                    // the scene's screen switcher
    // The trailing-fill and vignette routines now running, so a new one stops the old.
    eng::RoutineHandle shrinkShield, shrinkHp, fadeOut;

    // [SECTION] Callbacks
    void Awake() override;
    void Start() override;
    // Escape (or the gamepad's Start) pauses a wave in play and resumes a paused one.
    void Update() override;
    void OnDestroy() override;

    // [SECTION] Run feed
    // Both bars from the run's values (HUD start, resumed run).
    void setHealthUI() override;
    // Counters, level, progress bar and figures; plays the coin animation.
    void UpdateCoinCount(int coins);
    // "∞" during the boss wave, else FormatTime(seconds).
    void UpdateTimer(int seconds);
    // "0:05", "1:15": minutes, then seconds with two digits.
    static std::string FormatTime(float seconds);
    // "HP 83/100": whole points, a sliver of health left showing as 1, never 0.
    static std::string HealthValue(float hp, float maxHp);
    // "42/50"; "0/0" for a hero without shield.
    static std::string ShieldValue(float shield, float maxShield);
    // A level-up is waiting while the progress is at or past its total.
    static bool LevelUpWaiting(float levelProgressInPercent) { return levelProgressInPercent >= 100.0f; }
    // waveText[0] = CurrentWave + 1; waveText[1] = "3/10", or "3/∞" in an endless run.
    void UpdateWaveText(int wave);
    void UpdateHealthBar(float takenDamage) override;
    // The fill; after a hit, the trailing fill from the level before it, closing in.
    void UpdateShield(float takenDamage) override;
    void SetSpeedBarFill(float fill) override;
    void PlayRunButtonAnimation() override;
    void ShowBossComing() override;
    // The end-screen counters' targets from the run's tallies.
    void UpdateEndUI();
    // The vignette's alpha up by 0.2 (capped at 1), fading out 2 s later over 1 s.
    void FlashRedVignette();
    // Waits 0.5 s of game time, then closes `image`'s fill in on the target over 2 s.
    eng::Task<> ShrinkTakenDamage(float targetFillAmount, eng::WeakRef<eng::Image> image);

    // [SECTION] Screen switching
    void OnHitPause() override;       // pause control: pause, then Pause over the game screen
    void OnHitResume() override;      // resume control: resume, then only Game
    void OnStartNextWave() override;  // continue control of the between-waves screen
    void OnLose() override;   // only Lose (with parent), then the end counters
    void OnWin() override;    // only Win (with parent), then the end counters
    void OnRevive() override; // only Game (with parent)
    void ActivePerksShop() override;
    void ActiveCharacterUpgradeShop() override;
    void DisableCharacterUpgradeShop() override;

private:
    StateManager* Run() const;
    ::UIService* Screens() const;
    eng::Task<> FadeOutVignette();
    void ShowValues(const StateManager& run);
    bool subscribed_ = false;
    bool waveTextWarned_ = false;
    float lastHpFill_ = 1.0f;  // health fill last shown, to tell a loss from a gain
};
