#include "ui/level_hud.h"

// [SECTION] Element helpers
// [SECTION] Game screen
// [SECTION] Pause and between-waves screens
// [SECTION] Level-up screen
// [SECTION] Lose and win screens
// [SECTION] Frame-time overlay
// [SECTION] Assembly

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "levels/level_manager.h"
#include "levels/level_state.h"
#include "levels/play_buttons_event.h"
#include "levels/scene_index.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/presentation/clip_animation.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "report/report_screen.h"
#include "run/insure_time_scale.h"
#include "run/revive_hit.h"
#include "run/revive_manager.h"
#include "run/state_manager.h"
#include "ui/boss_coming_banner.h"
#include "ui/boss_health_bar.h"
#include "ui/fps_display.h"
#include "ui/icon_catalogue.h"
#include "ui/screen_flash.h"
#include "ui/settings_screen.h"
#include "ui/text_animation.h"
#include "ui/ui_manager.h"
#include "ui/ui_service.h"
#include "ui/widgets.h"
#include "upgrades/reroll_upgrades.h"
#include "upgrades/upgrade_card.h"
#include "upgrades/upgrade_data_files.h"

LevelHudData LevelHudData::Load() {
    LevelHudData data;
    const std::string path = UpgradeDataFiles::CardsPath();
    data.cards = UpgradeDataFiles::LoadCards(path);
    data.deal = CardDeal::Load(path);
    return data;
}

namespace {

using eng::Color;
using eng::Object;
using eng::TextAnchor;
using eng::Vector2;

// [SECTION] Element helpers

// Palette of the HUD.
constexpr Color kPanel{0.08f, 0.09f, 0.13f, 0.85f};
constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.65f};
constexpr Color kBarBack{0.12f, 0.12f, 0.15f, 0.9f};
constexpr Color kHealth{0.86f, 0.2f, 0.22f, 1.0f};
constexpr Color kShield{0.25f, 0.62f, 1.0f, 1.0f};
constexpr Color kTrail{1.0f, 0.95f, 0.8f, 0.85f};
constexpr Color kBoost{1.0f, 0.8f, 0.2f, 1.0f};
constexpr Color kProgress{0.45f, 0.9f, 0.35f, 1.0f};
constexpr Color kButton{0.98f, 0.66f, 0.13f, 1.0f};
constexpr Color kButtonQuiet{0.35f, 0.37f, 0.45f, 1.0f};
constexpr Color kGold{1.0f, 0.84f, 0.25f, 1.0f};
constexpr Color kCard{0.16f, 0.2f, 0.33f, 1.0f};
constexpr Color kBossHealth{0.62f, 0.16f, 0.72f, 1.0f};

constexpr float kLeaveDelay = 0.2f;  // seconds of the loading screen before home or a restart

using widgets::AddImage;
using widgets::AddText;
using widgets::Fill;
using widgets::Label;
using widgets::Node;

// The HUD's buttons: a rounded panel with its label in a "Text" child.
eng::Button& MakeButton(eng::Engine& e, const std::string& name, Object& parent, const std::string& label,
                        Vector2 anchor, Vector2 size, Vector2 pos, Color color = kButton, float fontSize = 52.0f) {
    return widgets::MakeButton(e, name, parent, label, anchor, size, pos, color, fontSize);
}

eng::ClipAnimation& AddClip(Object& o, const std::string& clip, float length) {
    auto& a = o.AddComponent<eng::ClipAnimation>();
    a.AddClip(clip, length);
    a.defaultClip = clip;
    return a;
}

// A screen root: fills the canvas, hidden until the UIService shows it.
Object& Screen(eng::Engine& e, Object& canvas, ::UIService& service, const std::string& name, UIType types) {
    Object& o = Fill(e, name, canvas);
    o.SetActive(false);
    service.TogglableUis.push_back({eng::WeakRef<Object>(&o), types});
    return o;
}

// A full bar: back, trailing fill, fill (left to right).
struct Bar {
    eng::Image* trail = nullptr;
    eng::Image* fill = nullptr;
    Object* root = nullptr;
};

Bar MakeBar(eng::Engine& e, const std::string& name, Object& parent, Vector2 size, Vector2 pos, Color color,
            bool withTrail) {
    Bar b;
    b.root = &Node(e, name, parent, {0, 1}, size, pos);
    AddImage(*b.root, "hud_bar_back", eng::ImageShape::Bar, kBarBack);
    if (withTrail) b.trail = &AddImage(Fill(e, name + "TakenDamageFill", *b.root), "hud_bar_fill", eng::ImageShape::Bar, kTrail);
    b.fill = &AddImage(Fill(e, name + "Fill", *b.root), "hud_bar_fill", eng::ImageShape::Bar, color);
    return b;
}

// An end-screen row: its caption and a counting number.
TextAnimation& StatRow(eng::Engine& e, Object& parent, const std::string& name, const std::string& caption, float y) {
    Label(e, name + "Caption", parent, caption, 48, {0.5f, 0.5f}, {420, 70}, {-200, y}, TextAnchor::MiddleLeft);
    Object& value = Node(e, name + "Value", parent, {0.5f, 0.5f}, {300, 70}, {220, y});
    AddText(value, "0", 56, TextAnchor::MiddleRight, kGold);
    AddClip(value, "Pulse", 0.15f);
    return value.AddComponent<TextAnimation>();
}

// [SECTION] Game screen

// The boss's health bar under the top bar: its name over a wide bar, shown only while
// a boss lives (BossHealthBar, on the always-active holder, shows and hides "BossBar").
void BuildBossBar(eng::Engine& e, Object& screen) {
    Object& holder = Node(e, "BossHealth", screen, {0.5f, 1}, {760, 110}, {0, -320});
    Object& bar = Node(e, "BossBar", holder, {0.5f, 0.5f}, {760, 110}, {0, 0});
    auto& name = Label(e, "BossName", bar, "", 40, {0.5f, 1}, {760, 50}, {0, 0}, TextAnchor::MiddleCenter, kGold);
    Object& back = Node(e, "BossHealthBar", bar, {0.5f, 0}, {760, 44}, {0, 8});
    AddImage(back, "hud_bar_back", eng::ImageShape::Bar, kBarBack);
    auto& fill = AddImage(Fill(e, "BossHealthFill", back), "hud_bar_fill", eng::ImageShape::Bar, kBossHealth);
    auto& controller = holder.AddComponent<BossHealthBar>();
    controller.bar = &bar;
    controller.fill = &fill;
    controller.nameText = &name;
}

void BuildGameScreen(eng::Engine& e, Object& screen, UIManager& hud) {
    // The red flash lies under every other element and never takes the pointer.
    hud.redVignetteSprite = &AddImage(Fill(e, "RedVignette", screen), "hud_vignette", eng::ImageShape::Vignette, {1, 0, 0, 0});

    // Across the whole top edge: the bars at the left corner, coins and pause at the
    // right one, however wide a landscape window is.
    Object& top = Node(e, "TopBar", screen, {0.5f, 1}, {1080, 300}, {0, 0});
    eng::EnsureRect(top).SetAnchors({0, 1}, {1, 1});
    eng::EnsureRect(top).SetSizeDelta({0, 300});
    AddImage(top, "hud_top_shade", eng::ImageShape::Rect, {0, 0, 0, 0.25f});

    Bar health = MakeBar(e, "HealthBar", top, {400, 46}, {40, -40}, kHealth, true);
    hud.healthBarRect = &eng::EnsureRect(*health.root);
    hud.healthBarFill = health.fill;
    hud.healthBarTakenDamageFill = health.trail;
    // Each bar says what it is and holds: its icon at the left end, its value inside.
    widgets::AddIcon(Node(e, "HealthIcon", *health.root, {0, 0.5f}, {44, 44}, {2, 0}), "hud_hp", IconFile(IconFamily::Hud, "hp"));
    hud.healthValueText = &Label(e, "HealthValueText", *health.root, "HP 0/0", 32, {0.5f, 0.5f}, {320, 46}, {20, 0});
    Bar shield = MakeBar(e, "ShieldBar", top, {400, 30}, {40, -96}, kShield, true);
    hud.shieldFill = shield.fill;
    hud.shieldTakenDamageFill = shield.trail;
    // Fifths of the shield, so a hit reads as segments lost.
    for (int i = 1; i < 5; ++i)
        AddImage(Node(e, "ShieldSegment" + std::to_string(i), *shield.root, {0.2f * static_cast<float>(i), 0.5f}, {4, 30},
                      {0, 0}, {0.5f, 0.5f}),
                 "hud_segment", eng::ImageShape::Rect, {0.05f, 0.06f, 0.1f, 0.9f});
    widgets::AddIcon(Node(e, "ShieldIcon", *shield.root, {0, 0.5f}, {34, 34}, {4, 0}), "hud_shield",
                     IconFile(IconFamily::Hud, "shield"));
    hud.shieldValueText = &Label(e, "ShieldValueText", *shield.root, "0/0", 24, {0.5f, 0.5f}, {300, 30}, {20, 0});
    hud.HpbarAnimation = &AddClip(*shield.root, "Shake", 0.3f);
    Bar boost = MakeBar(e, "SpeedBar", top, {300, 20}, {40, -140}, kBoost, false);
    hud.SpeedBarImage = boost.fill;
    Object& boostIcon = Node(e, "BoostIcon", top, {0, 1}, {44, 44}, {350, -128});
    widgets::AddIcon(boostIcon, "hud_boost", IconFile(IconFamily::Hud, "boost"));
    hud.runButtonAnimation = &AddClip(boostIcon, "RunButton", 0.4f);

    // Character level and its progress.
    Object& level = Node(e, "LevelBadge", top, {0, 1}, {440, 60}, {40, -176});
    Label(e, "LevelCaption", level, "LV", 40, {0, 0.5f}, {60, 60}, {0, 0});
    hud.levelText.emplace_back(
        &Label(e, "LevelText", level, "1", 48, {0, 0.5f}, {70, 60}, {60, 0}, TextAnchor::MiddleCenter, kGold));
    Object& progress = Node(e, "LevelProgressBar", level, {0, 0.5f}, {100, 50}, {140, 0}, {0, 0.5f});
    AddImage(progress, "hud_progress_back", eng::ImageShape::Bar, kBarBack);
    Object& progressFill = Node(e, "LevelProgressFill", progress, {0, 0.5f}, {0, 50}, {0, 0}, {0, 0.5f});
    AddImage(progressFill, "hud_progress_fill", eng::ImageShape::Bar, kProgress);
    hud.levelProgressRect = &eng::EnsureRect(progressFill);
    widgets::AddIcon(Node(e, "LevelXpIcon", progress, {0, 0.5f}, {40, 40}, {4, 0}), "hud_xp", IconFile(IconFamily::Hud, "xp"));
    // A level-up held back for the wave's end: a glowing star beating on the bar's end.
    Object& waiting = Node(e, "LevelUpWaitingMarker", progress, {1, 0.5f}, {56, 56}, {-28, 0}, {0.5f, 0.5f});
    AddImage(waiting, "hud_level_up_glow", eng::ImageShape::Circle, {1.0f, 0.85f, 0.3f, 0.8f});
    widgets::AddIcon(Fill(e, "Star", waiting), "hud_level_up", IconFile(IconFamily::Hud, "xp"));
    waiting.SetActive(false);
    hud.levelUpWaitingMarker = &waiting;
    hud.levelProgressText = &Label(e, "LevelProgressText", level, "0/100", 30, {0, 0.5f}, {140, 50}, {250, 0});

    // Wave, timer and day in the middle.
    hud.dayText = &Label(e, "DayText", top, "DAY 1", 44, {0.5f, 1}, {400, 56}, {0, -20}, TextAnchor::MiddleCenter, kGold);
    Label(e, "WaveCaption", top, "WAVE", 36, {0.5f, 1}, {200, 44}, {0, -80});
    hud.waveText.emplace_back(&Label(e, "WaveText", top, "1", 64, {0.5f, 1}, {200, 76}, {0, -124}));
    hud.waveText.emplace_back(&Label(e, "WaveOfTotalText", top, "1/1", 36, {0.5f, 1}, {200, 44}, {0, -200}));
    hud.timerText = &Label(e, "TimerText", top, "0:00", 56, {0.5f, 1}, {240, 70}, {0, -244});

    // Coins and the pause control on the right.
    Object& coins = Node(e, "CoinCounter", top, {1, 1}, {300, 70}, {-150, -40});
    widgets::AddIcon(Node(e, "CoinIcon", coins, {0, 0.5f}, {60, 60}, {30, 0}), "icon_coin", IconFile(IconFamily::Currency, "coins"));
    hud.coinText.emplace_back(&Label(e, "CoinText", coins, "0", 52, {0, 0.5f}, {220, 70}, {80, 0}, TextAnchor::MiddleLeft));
    hud.coinCollectAnimation = &AddClip(coins, "CoinPulse", 0.25f);
    eng::Button& pause = MakeButton(e, "PauseButton", top, "II", {1, 1}, {110, 110}, {-95, -150}, kButtonQuiet, 56);
    pause.onClick.AddListener(&hud, [h = eng::WeakRef<UIManager>(&hud)] {
        if (h) h->OnHitPause();
    });

    // The boss banner: shown at the boss wave, fading by itself.
    Object& boss = Node(e, "BossComing", screen, {0.5f, 0.5f}, {900, 200}, {0, 300});
    AddImage(boss, "banner_boss", eng::ImageShape::RoundedPanel, {0.55f, 0.05f, 0.08f, 0.9f});
    AddText(Fill(e, "Text", boss), "THE BOSS IS COMING!", 72, TextAnchor::MiddleCenter, kGold);
    boss.AddComponent<BossComingBanner>();
    boss.SetActive(false);
    hud.BossComing = &boss;

    BuildBossBar(e, screen);
}

// [SECTION] Pause and between-waves screens

// Home and restart go through the level manager (its loading screen and checks);
// a scene without one (tests, tools) loads the scene itself.
void GoHome(eng::Engine& e) {
    if (LevelManager* levels = LevelManager::Instance()) {
        // Level 0 is the menu; the way home needs no trusted time.
        levels->LoadLevel(0, kLeaveDelay);
        return;
    }
    e.SetTimeScale(1.0f);  // a paused run must not carry its time scale into the menu
    e.LoadScene(kMenuScene);
}

// Home and restart of the end screens (the level selection's controls), and the run's report.
void AddEndButtons(eng::Engine& e, Object& parent, float y, bool isWin, report::ReportScreen& report) {
    auto& controls = parent.AddComponent<PlayButtonsEvent>();
    controls.isWinButton = isWin;
    const eng::WeakRef<PlayButtonsEvent> c(&controls);
    MakeButton(e, "HomeButton", parent, "HOME", {0.5f, 0.5f}, {400, 140}, {-220, y}, kButtonQuiet)
        .onClick.AddListener(&parent, [c] {
            if (c) c->OnClickHome();
        });
    MakeButton(e, "RestartButton", parent, "RESTART", {0.5f, 0.5f}, {400, 140}, {220, y})
        .onClick.AddListener(&parent, [c] {
            if (c) c->OnClickRestart();
        });
    MakeButton(e, "ReportButton", parent, "REPORT", {0.5f, 0.5f}, {400, 120}, {0, y - 160}, kButtonQuiet, 48)
        .onClick.AddListener(&parent, [r = eng::WeakRef<report::ReportScreen>(&report)] {
            if (r) r->Open();
        });
}

void BuildPauseScreen(eng::Engine& e, Object& screen, UIManager& hud) {
    screen.AddComponent<InsureTimeScale>();
    AddImage(Fill(e, "PauseDim", screen), "overlay_dim", eng::ImageShape::Rect, kDim, /*raycast=*/true);
    Object& panel = Node(e, "PausePanel", screen, {0.5f, 0.5f}, {860, 760}, {0, 0});
    AddImage(panel, "panel", eng::ImageShape::RoundedPanel, kPanel);
    Label(e, "PauseTitle", panel, "PAUSED", 96, {0.5f, 1}, {800, 140}, {0, -110});
    MakeButton(e, "ResumeButton", panel, "RESUME", {0.5f, 0.5f}, {560, 150}, {0, 40})
        .onClick.AddListener(&hud, [h = eng::WeakRef<UIManager>(&hud)] {
            if (h) h->OnHitResume();
        });
    // Leaving keeps the saved run (written when the game paused), so it can be resumed.
    MakeButton(e, "HomeButton", panel, "HOME", {0.5f, 0.5f}, {560, 150}, {0, -160}, kButtonQuiet)
        .onClick.AddListener(&panel, [&e] { GoHome(e); });
    // Opens the level's settings screen (built after the HUD) over the pause screen.
    if (hud.UIService) AddSettingsButton(e, panel, {1, 1}, {100, 100}, {-70, -70}, *hud.UIService.get());
}

void BuildPerksShopScreen(eng::Engine& e, Object& screen, UIManager& hud) {
    screen.AddComponent<InsureTimeScale>();
    AddImage(Fill(e, "PerksShopDim", screen), "overlay_dim", eng::ImageShape::Rect, kDim, /*raycast=*/true);
    Label(e, "WaveCompleteTitle", screen, "WAVE COMPLETE", 96, {0.5f, 1}, {1000, 140}, {0, -260}, TextAnchor::MiddleCenter,
          kGold);
    // The between-waves offers go here.
    Node(e, "PerksShopContent", screen, {0.5f, 0.5f}, {1000, 1000}, {0, 40});
    MakeButton(e, "NextWaveButton", screen, "NEXT WAVE", {0.5f, 0}, {600, 160}, {0, 220})
        .onClick.AddListener(&hud, [h = eng::WeakRef<UIManager>(&hud)] {
            if (h) h->OnStartNextWave();
        });
}

// [SECTION] Level-up screen

void BuildUpgradeShopScreen(eng::Engine& e, Object& screen, CardManager& cards) {
    // The choice is made with the game frozen, whatever an ad closing does to time.
    screen.AddComponent<InsureTimeScale>();
    AddImage(Fill(e, "UpgradeShopDim", screen), "overlay_dim", eng::ImageShape::Rect, kDim, /*raycast=*/true);
    // A burst of light as the screen opens, under the cards and the title.
    Object& flash = Fill(e, "LevelUpFlash", screen);
    auto& flashImage = AddImage(flash, "overlay_flash", eng::ImageShape::Rect, {1.0f, 0.92f, 0.55f, 0.0f});
    flash.AddComponent<ScreenFlash>().image = &flashImage;
    Label(e, "LevelUpTitle", screen, "LEVEL UP!", 110, {0.5f, 0.5f}, {1000, 150}, {0, 560}, TextAnchor::MiddleCenter, kGold);
    Label(e, "ChooseText", screen, "Choose an upgrade", 48, {0.5f, 0.5f}, {1000, 70}, {0, 450});
    for (int i = 0; i < CardDeal::kMaxAppearingCards; ++i) {
        Object& card = Node(e, fmt::format("Card{}", i), screen, {0.5f, 0.5f}, {320, 560},
                            {static_cast<float>(i - 1) * 345.0f, 60});
        eng::Image& frame = AddImage(card, "card_frame", eng::ImageShape::RoundedPanel, kCard, /*raycast=*/true);
        card.AddComponent<eng::Button>();
        auto& view = card.AddComponent<UpgradeCard>();
        view.index = i;
        view.cardManager = &cards;
        view.Frame = &frame;
        view.TitleText = &Label(e, "Title", card, "", 40, {0.5f, 1}, {300, 120}, {0, -60});
        // The rarity above the title, the icon between the stars and the change; a
        // two-line title clears the stars.
        view.RarityText = &Label(e, "Rarity", card, "", 30, {0.5f, 0.5f}, {300, 40}, {0, 242});
        view.Icon = &widgets::AddIcon(Node(e, "Icon", card, {0.5f, 0.5f}, {80, 80}, {0, 4}), "card_icon", "");
        Object& starBg = Node(e, "StarBG", card, {0.5f, 0.5f}, {260, 40}, {0, 76});
        AddImage(starBg, "card_stars_track", eng::ImageShape::Bar, {0.05f, 0.05f, 0.08f, 1});
        view.StarBG = &starBg;
        // Five stars side by side: the fill shows the share of levels taken.
        Object& stars = Node(e, "Stars", card, {0.5f, 0.5f}, {260, 40}, {0, 76});
        view.FillStars = &AddImage(stars, "card_stars_bar", eng::ImageShape::Bar, kGold);
        // Room for a two-line stat name above the value.
        view.ChangedText = &Label(e, "ChangedText", card, "", 36, {0.5f, 0}, {300, 90}, {0, 165});
        view.ChangedValue = &Label(e, "ChangedValue", card, "", 56, {0.5f, 0}, {300, 80}, {0, 90});
    }
    Object& reroll = Node(e, "RerollButton", screen, {0.5f, 0.5f}, {520, 140}, {0, -360});
    AddImage(reroll, "button", eng::ImageShape::RoundedPanel, kButtonQuiet, /*raycast=*/true);
    AddText(Node(e, "Text", reroll, {0.5f, 0.5f}, {360, 140}, {40, 0}), "REROLL", 52);
    widgets::AddIcon(Node(e, "AdIcon", reroll, {0, 0.5f}, {90, 90}, {70, 0}), "offer_icon", IconFile(IconFamily::Offer, "Reroll"));
    reroll.AddComponent<eng::Button>();
    reroll.AddComponent<RerollUpgrades>().cardManager = &cards;
}

// [SECTION] Lose and win screens

struct EndCounters {
    TextAnimation *wave, *kills, *gems, *loot, *reward;
};

EndCounters BuildStats(eng::Engine& e, Object& parent, const std::string& prefix, float top) {
    Object& stats = Node(e, prefix + "Stats", parent, {0.5f, 0.5f}, {860, 480}, {0, top});
    AddImage(stats, "panel", eng::ImageShape::RoundedPanel, kPanel);
    EndCounters c{};
    c.wave = &StatRow(e, stats, prefix + "Wave", "Wave", 180);
    c.kills = &StatRow(e, stats, prefix + "Kills", "Kills", 90);
    c.loot = &StatRow(e, stats, prefix + "LootGems", "Gems found", 0);
    c.reward = &StatRow(e, stats, prefix + "RewardGems", "Wave rewards", -90);
    c.gems = &StatRow(e, stats, prefix + "TotalGems", "Total gems", -180);
    return c;
}

void Collect(UIManager& hud, const EndCounters& c) {
    hud.waveTextEnd.emplace_back(c.wave);
    hud.totalKillsText.emplace_back(c.kills);
    hud.totalGemsText.emplace_back(c.gems);
    hud.lootGemsText.emplace_back(c.loot);
    hud.rewardGemsText.emplace_back(c.reward);
}

void BuildLoseScreen(eng::Engine& e, Object& screen, UIManager& hud, report::ReportScreen& report) {
    AddImage(Fill(e, "LoseDim", screen), "overlay_dim", eng::ImageShape::Rect, {0.25f, 0, 0, 0.7f}, /*raycast=*/true);
    Label(e, "LoseTitle", screen, "YOU DIED", 120, {0.5f, 0.5f}, {1000, 160}, {0, 700}, TextAnchor::MiddleCenter, kHealth);
    Collect(hud, BuildStats(e, screen, "Lose", 320));

    // The revive offer: a modal over the whole screen while it is open (a player who
    // holds a token must not miss it): a ring countdown, a large revive button (token
    // or ad), decline.
    Object& panel = Fill(e, "RevivePanel", screen);
    auto& revive = panel.AddComponent<ReviveManager>();
    revive.anim = &AddClip(panel, "ReviveEnd", 0.4f);
    // Everything of the open offer, the countdown included, goes when it is over.
    Object& controls = Fill(e, "ReviveControls", panel);
    revive.reviveControls = &controls;
    AddImage(Fill(e, "ReviveDim", controls), "overlay_dim", eng::ImageShape::Rect, {0.05f, 0.0f, 0.0f, 0.95f}, /*raycast=*/true);
    Label(e, "ReviveTitle", controls, "REVIVE?", 110, {0.5f, 0.5f}, {1000, 150}, {0, 560}, TextAnchor::MiddleCenter, kGold);
    Object& ring = Node(e, "ReviveRing", controls, {0.5f, 0.5f}, {440, 440}, {0, 220});
    constexpr float kRingRadius = 190.0f;
    for (int i = 0; i < ReviveManager::kRingTicks; ++i) {
        // Clockwise from the top, as a clock's hand runs out.
        const float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(ReviveManager::kRingTicks);
        Object& tick = Node(e, "ReviveRingTick" + std::to_string(i), ring, {0.5f, 0.5f}, {34, 34},
                            {kRingRadius * std::sin(a), kRingRadius * std::cos(a)});
        revive.ringTicks.emplace_back(&AddImage(tick, "ring_tick", eng::ImageShape::Circle, kGold));
    }
    Object& counter = Node(e, "ReviveCounter", ring, {0.5f, 0.5f}, {300, 260}, {0, 0});
    revive.txt = &AddText(counter, "3", 200, TextAnchor::MiddleCenter, kGold);
    revive.numberAnim = &AddClip(counter, "CountPulse", 0.3f);
    Object& button = Node(e, "ReviveButton", controls, {0.5f, 0.5f}, {760, 220}, {0, -220});
    AddImage(button, "button", eng::ImageShape::RoundedPanel, kButton, /*raycast=*/true);
    AddText(Node(e, "Text", button, {0.5f, 0.5f}, {360, 200}, {0, 0}), "REVIVE", 84);
    revive.ReviveKeyText = &Label(e, "ReviveKeyText", button, "x0", 60, {1, 0.5f}, {140, 120}, {-40, 0});
    Object& adIcon = Node(e, "ReviveAdIcon", button, {0, 0.5f}, {120, 120}, {50, 0});
    widgets::AddIcon(adIcon, "offer_icon", IconFile(IconFamily::Offer, "Revive"));
    revive.adsIcon = &adIcon;
    button.AddComponent<eng::Button>();
    button.AddComponent<ReviveHit>().reviveManager = &revive;
    MakeButton(e, "NoThanksButton", controls, "NO THANKS", {0.5f, 0.5f}, {460, 120}, {0, -460}, kButtonQuiet, 48)
        .onClick.AddListener(&revive, [r = eng::WeakRef<ReviveManager>(&revive)] {
            if (r) r->Decline();
        });

    // Shown once the offer is over without a revive.
    Object& end = Node(e, "LoseEndControls", panel, {0.5f, 0.5f}, {860, 400}, {0, -430});
    AddEndButtons(e, end, 0, /*isWin=*/false, report);
    end.SetActive(false);
    revive.endControls = &end;
}

void BuildWinScreen(eng::Engine& e, Object& screen, UIManager& hud, report::ReportScreen& report) {
    AddImage(Fill(e, "WinDim", screen), "overlay_dim", eng::ImageShape::Rect, {0, 0.12f, 0.05f, 0.7f}, /*raycast=*/true);
    Label(e, "WinTitle", screen, "VICTORY!", 120, {0.5f, 0.5f}, {1000, 160}, {0, 700}, TextAnchor::MiddleCenter, kGold);
    Collect(hud, BuildStats(e, screen, "Win", 250));
    AddEndButtons(e, screen, -400, /*isWin=*/true, report);
}

// [SECTION] Frame-time overlay

FPSDisplay& BuildFpsOverlay(eng::Engine& e) {
    Object& canvas = e.CreateObject("FPSCanvas");
    canvas.AddComponent<eng::Canvas>().sortingOrder = 900;  // over screens and toasts, under ads
    auto& fps = canvas.AddComponent<FPSDisplay>();
    Object& label = Node(e, "FPSText", canvas, {0, 1}, {1080, 60}, {10, -10}, {0, 1});
    fps.label = &AddText(label, "", 38, TextAnchor::UpperLeft, {1, 1, 1, 0.5f});
    label.SetActive(eng::Settings::Global().GetBool("ui.show_fps", false));
    return fps;
}

}  // namespace

// [SECTION] Assembly

LevelHud BuildLevelHud(eng::Engine& e, const SceneUI& ui, const LevelHudData& data) {
    LevelHud out;
    Object& canvas = *ui.canvas;
    ::UIService& service = *ui.uiService;

    auto& cards = e.CreateObject("CardManager").AddComponent<CardManager>();
    cards.SetCards(data.cards);
    cards.Configure(data.deal);
    out.cards = &cards;

    Object& hudObject = e.CreateObject("UIManager");
    hudObject.AddComponent<TargetFramRate>();
    auto& hud = hudObject.AddComponent<UIManager>();
    hud.UIService = &service;
    out.hud = &hud;

    // Screen order is the draw order: later screens lie over earlier ones.
    BuildGameScreen(e, Screen(e, canvas, service, "GameScreen", UIType::Game), hud);
    BuildPerksShopScreen(e, Screen(e, canvas, service, "PerksShopScreen", UIType::PerksShop), hud);
    BuildUpgradeShopScreen(e, Screen(e, canvas, service, "UpgradeShopScreen", UIType::UpgradeShop), cards);
    // The run's report listens from here on; its screen lies over the win and lose screens.
    report::ReportScreen& report = report::BuildReportScreen(e, canvas);
    BuildLoseScreen(e, Screen(e, canvas, service, "LoseScreen", UIType::Lose), hud, report);
    BuildWinScreen(e, Screen(e, canvas, service, "WinScreen", UIType::Win), hud, report);
    BuildPauseScreen(e, Screen(e, canvas, service, "PauseScreen", UIType::Pause), hud);
    if (Object* r = report.screen.get()) r->transform().SetAsLastSibling();

    out.fps = &BuildFpsOverlay(e);
    return out;
}
