/*
 * Assembles the menu's main screen as a tree of widgets and wires its controls to each other by
 * reference. BuildMenuScreen calls the section builders in order of dependency: the backpack comes
 * before the level tiles, play and endless, which point at it, and the grid before the unlock
 * buttons, which point at the grid. The builders only place and connect objects; how a control
 * reacts is up to the component attached to it. The MenuScreen on the root keeps references to the
 * main parts, and the root itself is registered with the UI service. LoadMenu stands apart: it
 * switches from the start-up scene to this one.
 */
#include "levels/menu_screen.h"

// [SECTION] Top bar and calendar
// [SECTION] Level grid and unlocks
// [SECTION] Play, endless and the other screens
// [SECTION] Assembly

#include <string>

#include "levels/backpack_ui.h"
#include "levels/click_play_button_ui.h"
#include "levels/endless_button.h"
#include "levels/level_button.h"
#include "levels/level_buttons_menu.h"
#include "levels/level_manager.h"
#include "levels/level_timer_ui_event.h"
#include "levels/scene_index.h"
#include "ui/icon_catalogue.h"
#include "ui/widgets.h"
#include "levels/open_screen_button.h"
#include "levels/purchase_level.h"
#include "platform/core/object.h"
#include "run/game_event_log.h"
#include "shop/currency_ui.h"
#include "shop/currency_utils.h"
#include "ui/ui_service.h"

void MenuScreen::Start() { GameEventLog::Emit("menu_loaded"); }

void LoadMenu::Start() {
    Invoke("LoadMenu", kDelay, [this] { engine().LoadScene(kMenuScene); });
}

namespace {

using eng::Color;
using eng::Object;
using eng::TextAnchor;
using eng::Vector2;
using namespace widgets;

constexpr Vector2 kTop{0.5f, 1.0f};
// The tile size, gap and column count set the grid's width and height, but the unlock row and the
// buttons below it sit at fixed offsets in BuildMenuScreen. Enlarging any of these means moving
// those rows too.
constexpr int kGridColumns = 7;
constexpr float kTile = 120.0f;
constexpr float kTileGap = 14.0f;
constexpr float kGridTop = 560.0f;  // from the top of the screen

// [SECTION] Top bar and calendar

void BuildTopBar(eng::Engine& e, Object& root, UIService& service) {
    // Across the whole top edge: the gem counter and the settings sit in the screen's
    // corners however wide a landscape window is.
    Object& bar = Node(e, "TopBar", root, kTop, {1080, 140}, {0, 0});
    eng::EnsureRect(bar).SetAnchors({0, 1}, {1, 1});
    // The anchors now span the parent's width, so the x of the size delta is an addition to that
    // width: 0 is exactly as wide as the screen, while the 1080 given to Node would stick out.
    eng::EnsureRect(bar).SetSizeDelta({0, 140});
    AddImage(bar, "top_shade", eng::ImageShape::Rect, {0, 0, 0, 0.3f});

    Object& gems = Node(e, "GemCounter", bar, {0, 0.5f}, {380, 100}, {30, 0}, {0, 0.5f});
    AddImage(gems, "gem_counter_pill", eng::ImageShape::Bar, {0.05f, 0.06f, 0.1f, 0.85f});
    AddIcon(Node(e, "GemIcon", gems, {0, 0.5f}, {70, 70}, {20, 0}), "gem", IconFile(IconFamily::Currency, "gems"));
    eng::Text& gemText = Label(e, "GemText", gems, "0", 54, {0, 0.5f}, {170, 90}, {105, 0}, TextAnchor::MiddleLeft);
    gemText.gameObject().AddComponent<CurrencyUIDataHolder>().text = &gemText;
    auto& more = MakeButton(e, "GetGemsButton", gems, "+", {1, 0.5f}, {80, 80}, {-12, 0}, kPrimary, 60, eng::ImageShape::Circle);
    auto& moreLink = more.gameObject().AddComponent<OpenScreenButton>();
    moreLink.screen = UIType::BuyGems;
    moreLink.uiService = &service;
    moreLink.image = more.gameObject().GetComponent<eng::Image>();
    // The same colour goes to MakeButton and to the link, which uses it for the image while its
    // screen is available. Change both together, or the button will not keep the shade it was
    // built with.
    moreLink.color = kPrimary;

    auto& settings = MakeButton(e, "SettingsButton", bar, "\u2699", {1, 0.5f}, {100, 100}, {-30, 0}, kQuiet, 60);
    auto& settingsLink = settings.gameObject().AddComponent<OpenScreenButton>();
    settingsLink.screen = UIType::Settings;
    settingsLink.uiService = &service;
    settingsLink.image = settings.gameObject().GetComponent<eng::Image>();
    settingsLink.color = kQuiet;
}

// Answers the component, not the panel, because BuildMenuScreen still has to give it the countdown
// text on the wheel button, which does not exist yet at this point.
LevelTimerUIEvent& BuildCalendar(eng::Engine& e, Object& root) {
    Label(e, "Title", root, "TARNWICK", 116, kTop, {1000, 130}, {0, -160}, TextAnchor::MiddleCenter, kGold);
    Label(e, "Subtitle", root, "31 days of the event. Survive every wave.", 38, kTop, {1000, 60}, {0, -290},
          TextAnchor::MiddleCenter, kMuted);

    Object& panel = Node(e, "CalendarPanel", root, kTop, {1000, 170}, {0, -370});
    AddImage(panel, "panel", eng::ImageShape::RoundedPanel, kPanel);
    auto& calendar = panel.AddComponent<LevelTimerUIEvent>();
    calendar.dayText = &Label(e, "CalendarDayText", panel, "", 60, {0, 0.5f}, {270, 90}, {30, 30}, TextAnchor::MiddleLeft);
    Object& bar = Node(e, "MonthProgressBar", panel, {0, 0.5f}, {500, 34}, {320, 30}, {0, 0.5f});
    AddImage(bar, "month_track", eng::ImageShape::Bar, {0.05f, 0.06f, 0.1f, 1});
    eng::Image& fill = AddImage(Fill(e, "MonthProgressFill", bar), "month_fill", eng::ImageShape::Bar, kPrimary);
    // The bar starts empty and the texts around it blank, so the panel claims no day or progress
    // before the calendar component has filled them in.
    fill.SetFillAmount(0.0f);
    calendar.monthProgress = &fill;
    calendar.monthProgressTxt =
        &Label(e, "MonthProgressText", panel, "", 44, {1, 0.5f}, {150, 70}, {-20, 30}, TextAnchor::MiddleCenter, kGold);
    calendar.timerText = &Label(e, "NextDayTimerText", panel, "", 38, {0.5f, 0.5f}, {940, 60}, {0, -45},
                                TextAnchor::MiddleCenter, kMuted);
    return calendar;
}

// [SECTION] Level grid and unlocks

LevelButtonsMenu& BuildLevelGrid(eng::Engine& e, Object& root, UIService& service, BackpackUI& backpack) {
    // Seven tiles have six gaps between them: 7 * 120 + 6 * 14 = 924 units.
    const float width = kGridColumns * kTile + (kGridColumns - 1) * kTileGap;
    // Rounds up, so a last row that is only partly filled still counts: 31 levels give (31 + 6) /
    // 7 = 5 rows, and a height of 5 * 120 + 4 * 14 = 656.
    const int rows = (LevelManager::totalDailyLevelsCount + kGridColumns - 1) / kGridColumns;
    const float height = static_cast<float>(rows) * kTile + static_cast<float>(rows - 1) * kTileGap;
    Object& grid = Node(e, "LevelGrid", root, kTop, {width, height}, {0, -kGridTop}, {0.5f, 1});
    auto& menu = grid.AddComponent<LevelButtonsMenu>();
    menu.uiService = &service;

    // Counts from 1 because level 0 is the menu; the column and row below therefore use level - 1.
    // Level 31 lands in column 2 of row 4, at x = 2 * 134 = 268 and y = -4 * 134 = -536, measured
    // from the grid's top left corner with y pointing up.
    for (int level = 1; level <= LevelManager::totalDailyLevelsCount; ++level) {
        const int col = (level - 1) % kGridColumns;
        const int row = (level - 1) / kGridColumns;
        const std::string name = "LevelButton" + std::to_string(level);
        Object& tile = Node(e, name, grid, {0, 1},
                            {kTile, kTile}, {static_cast<float>(col) * (kTile + kTileGap),
                                             -static_cast<float>(row) * (kTile + kTileGap)}, {0, 1});
        // The tile is put together by hand instead of with MakeButton, so its background has to be
        // told to take the pointer for the Button added below.
        eng::Image& bg = AddImage(tile, "level_tile", eng::ImageShape::RoundedPanel, LevelButton::LockedColor, /*raycast=*/true);
        AddText(Fill(e, "Text", tile), std::to_string(level), 54, TextAnchor::MiddleCenter, {0.1f, 0.11f, 0.15f, 1});
        Object& star = Node(e, "CompletedMark", tile, {1, 1}, {40, 40}, {-22, -22});
        AddImage(star, "star", eng::ImageShape::Star, kGold);
        Object& lock = Node(e, "LockedMark", tile, {0.5f, 0}, {80, 40}, {0, 24});
        AddText(lock, "\U0001F512", 30);
        tile.AddComponent<eng::Button>();
        auto& button = tile.AddComponent<LevelButton>();
        button.Level = level;
        button.BG = &bg;
        button.backpackUI = &backpack;
        button.LevelButtonsMenu = &menu;
        button.completedMark = &star;
        button.lockedMark = &lock;
        // Tiles are appended in level order, so the entry at index i is the button of level i + 1.
        menu.levelButtons.emplace_back(&button);
    }
    // The offset follows the grid's height: 560 + 656 + 10 = 1226 below the top. The unlock row
    // starts from a fixed 1286, which leaves 60 units for this 50-unit line.
    menu.SelectMenuText = &Label(e, "SelectMenuText", root, "", 38, kTop, {1000, 50}, {0, -kGridTop - height - 10},
                                 TextAnchor::MiddleCenter, kGold);
    return menu;
}

// Builds either unlock button; both carry the same component and differ in its UnlockWithAds flag,
// the icon and the text on the right. `x` is the offset from the middle of the row: at -250 and
// 250, two buttons 470 wide leave a gap of 30.
PurchaseLevel& BuildUnlockButton(eng::Engine& e, Object& parent, UIService& service, LevelButtonsMenu& menu,
                                 bool withAds, float x) {
    const std::string name = withAds ? "UnlockByAdsButton" : "UnlockByGemsButton";
    auto& button = MakeButton(e, name, parent, "", {0.5f, 0.5f}, {470, 110}, {x, 0}, {0.22f, 0.55f, 0.93f, 1});
    Object& o = button.gameObject();
    auto& unlock = o.AddComponent<PurchaseLevel>();
    unlock.UnlockWithAds = withAds;
    unlock.uiService = &service;
    unlock.LevelButtonsMenu = &menu;
    unlock.ButtonImage = o.GetComponent<eng::Image>();
    const Color ink{0.1f, 0.11f, 0.15f, 1};
    Label(e, "Caption", o, "UNLOCK", 40, {0, 0.5f}, {200, 100}, {20, 0}, TextAnchor::MiddleCenter, ink);
    if (withAds) {
        AddIcon(Node(e, "AdIcon", o, {0.5f, 0.5f}, {56, 56}, {5, 0}), "ad", IconFile(IconFamily::Offer, "UnlockLevel"));
        // Set for the ads button alone. On the gem button this reference stays empty, so code that
        // writes the count has to check it first.
        unlock.adsWatchedText = &Label(e, "AdsWatchedText", o, "", 40, {1, 0.5f}, {155, 100}, {-15, 0},
                                       TextAnchor::MiddleCenter, ink);
    } else {
        // Replaces the blue that both variants got from MakeButton.
        o.GetComponent<eng::Image>()->color = kGem;
        AddIcon(Node(e, "GemIcon", o, {0.5f, 0.5f}, {56, 56}, {5, 0}), "gem", IconFile(IconFamily::Currency, "gems"));
        // The caption is formatted from the price constant, so a changed price needs no second
        // edit here. It is written once, when the button is built.
        Label(e, "PriceText", o, CurrencyUtils::FormatPrice(PurchaseLevel::requiredCurrency), 40, {1, 0.5f},
              {155, 100}, {-15, 0}, TextAnchor::MiddleCenter, ink);
    }
    return unlock;
}

// [SECTION] Play, endless and the other screens

Object& AddScreenLink(eng::Engine& e, Object& parent, UIService& service, const std::string& name, const std::string& label,
                   const std::string& icon, UIType screen, Color color, float x) {
    auto& button = MakeButton(e, name, parent, "", {0.5f, 0.5f}, {320, 170}, {x, 0}, color);
    Object& o = button.gameObject();
    // Icon, caption and (in some) a countdown stacked inside the 170-unit button.
    Label(e, "Icon", o, icon, 56, {0.5f, 0.5f}, {300, 70}, {0, 42});
    // The caption reaches down to -14 - 22 = -36. The countdown that the wheel button gets later
    // is 32 high and centred at -58, so it spans -42 to -74 and stays inside the button, whose
    // lower edge is at -85.
    Label(e, "Text", o, label, 36, {0.5f, 0.5f}, {300, 44}, {0, -14});
    auto& link = o.AddComponent<OpenScreenButton>();
    link.screen = screen;
    link.uiService = &service;
    link.image = o.GetComponent<eng::Image>();
    link.color = color;
    return o;
}

}  // namespace

// [SECTION] Assembly

MenuScreen& BuildMenuScreen(eng::Engine& e, const SceneUI& ui) {
    // Both the service and the canvas are dereferenced without a check, so the scene's UI must be
    // complete before the menu is built.
    UIService& service = *ui.uiService;
    Object& root = Fill(e, "MainMenu", *ui.canvas);
    // The two types are combined as flags on one entry, so the main screen and the level selection
    // are the same object: there is no separate level screen to show or hide.
    service.TogglableUis.push_back({eng::WeakRef<Object>(&root), UIType::Menu | UIType::LevelSelectMenu});
    auto& screen = root.AddComponent<MenuScreen>();
    // Made first among the root's children, so that everything added later is drawn over it.
    AddImage(Fill(e, "Backdrop", root), "menu_background", eng::ImageShape::Rect, kBackdrop);

    // Made before the controls that point at it; a later sibling of the main screen,
    // so it is drawn over it.
    BackpackUI& backpack = BuildBackpackScreen(e, ui);
    screen.backpack = &backpack;

    BuildTopBar(e, root, service);
    screen.calendar = &BuildCalendar(e, root);
    LevelButtonsMenu& grid = BuildLevelGrid(e, root, service, backpack);
    screen.levelSelection = &grid;

    // From here down each offset is the previous one plus that row's height and a small gap: 1286
    // + 110 + 20 = 1416 for play, then 1416 + 160 + 16 = 1592 for endless. Changing one height
    // shifts all that follow.
    Object& unlocks = Node(e, "UnlockRow", root, kTop, {1000, 110}, {0, -1286});
    screen.unlockByAds = &BuildUnlockButton(e, unlocks, service, grid, /*withAds=*/true, -250);
    screen.unlockByGems = &BuildUnlockButton(e, unlocks, service, grid, /*withAds=*/false, 250);

    auto& play = MakeButton(e, "PlayButton", root, "", kTop, {640, 160}, {0, -1416}, kAccent);
    // The button's own label is left empty and the word is added here, raised by 18 to make room
    // for the day line centred 50 below the middle.
    Label(e, "Text", play.gameObject(), "PLAY", 76, {0.5f, 0.5f}, {600, 100}, {0, 18});
    auto& playControl = play.gameObject().AddComponent<ClickPlayButtonUI>();
    playControl.backpackUI = &backpack;
    playControl.dayText = &Label(e, "PlayDayText", play.gameObject(), "", 36, {0.5f, 0.5f}, {600, 50}, {0, -50});
    screen.play = &playControl;

    auto& endless = MakeButton(e, "EndlessButton", root, "", kTop, {640, 110}, {0, -1592}, {0.55f, 0.35f, 0.85f, 1});
    Label(e, "Text", endless.gameObject(), "ENDLESS", 52, {0, 0.5f}, {300, 100}, {40, 0}, TextAnchor::MiddleLeft);
    auto& endlessControl = endless.gameObject().AddComponent<EndlessButton>();
    endlessControl.backpackUI = &backpack;
    endlessControl.bestScoreTxt = &Label(e, "BestScore", endless.gameObject(), "Best: 0", 40, {1, 0.5f}, {260, 100},
                                         {-30, 0}, TextAnchor::MiddleRight, kGold);
    screen.endless = &endlessControl;

    // Anchored to the bottom edge, unlike the rows above, which hang from the top: the space
    // between them grows and shrinks with the screen's height. The buttons are 320 wide and 345
    // apart, leaving gaps of 25, and the outer ones end at 345 + 160 = 505, within the row's half
    // width of 520.
    Object& links = Node(e, "ScreenLinks", root, {0.5f, 0}, {1040, 170}, {0, 24});
    // The one link whose object is kept, as the parent of the countdown text added below.
    Object& wheel = AddScreenLink(e, links, service, "WheelButton", "WHEEL", "\U0001F3A1",
                                  UIType::WheelOfFortuneSpin, {0.85f, 0.35f, 0.45f, 1}, -345);
    AddScreenLink(e, links, service, "ShopButton", "SHOP", "\U0001F455", UIType::Shop, {0.25f, 0.6f, 0.85f, 1}, 0);
    AddScreenLink(e, links, service, "LeaderboardButton", "RANKS", "\U0001F3C6", UIType::Leaderboards,
                  {0.9f, 0.7f, 0.2f, 1}, 345);
    // The wheel's own countdown: the time left to the next day, as the calendar counts it.
    screen.calendar->wheelTimerText =
        &Label(e, "WheelTimerText", wheel, "", 26, {0.5f, 0.5f}, {300, 32}, {0, -58}, TextAnchor::MiddleCenter, kMuted);

    // Comes last, when the gem counter's text and its data holder from BuildTopBar are already in
    // the scene.
    CurrencyUI::Create(e);
    return screen;
}
