// The bots decide from what the screen shows and nothing else: their choices on
// hand-made views, the perception that makes the views, and a guard on what the
// bots' sources may include.
#include "build_paths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/render/visual.h"
#include "platform/ui/button.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "sim/bot.h"
#include "sim/bot_view.h"
#include "support/engine_fixture.h"

namespace {

using sim::BotCommand;
using sim::BotView;
using sim::SeenElement;
using sim::SeenObject;

// Gives the bots views built by hand and checks the commands they return, then checks that a view
// captured from a real scene holds what the camera and the UI show. The helpers put together a
// view: GameView gives the screen with the hero, and others add enemies, cards or the ground to
// it. Time is passed in by the caller, and a bot keeps its state between decisions, so a test must
// move the time forward for each bot. Screen coordinates are pixels with y growing upwards, and
// the hero stands at (540, 960).
SeenElement Element(std::string name, std::string screen, eng::Rect rect, std::string text = {}, bool button = false) {
    SeenElement e;
    e.name = std::move(name);
    e.screen = std::move(screen);
    e.rect = rect;
    e.text = std::move(text);
    e.button = button;
    e.interactable = button;
    return e;
}

// A screen with the game screen up and the hero in the middle; 100 px to a metre.
BotView GameView() {
    BotView v;
    v.width = 1080;
    v.height = 1920;
    v.ui.push_back(Element("GameScreen", "GameScreen", {0, 0, 1080, 1920}));
    v.ui.push_back(Element("HealthBarFill", "GameScreen", {40, 1800, 440, 46}));
    // back() is the health bar just added, so nothing may be pushed between the two lines. Full
    // health keeps the low-health choices out of the tests that use this view.
    v.ui.back().fill = 1.0f;
    SeenObject hero;
    hero.kind = SeenObject::Kind::Hero;
    hero.at = {540, 960};
    hero.extent = {490, 910, 100, 100};
    v.objects.push_back(hero);
    return v;
}

// Takes metres from the hero, with y up the screen: (0.9, 0) lands at (630, 960). The extent is a
// square of one metre round that point.
void AddEnemy(BotView& v, float mx, float my) {
    SeenObject e;
    e.kind = SeenObject::Kind::Enemy;
    e.at = {540 + mx * 100, 960 + my * 100};
    e.extent = {e.at.x - 50, e.at.y - 50, 100, 100};
    v.objects.push_back(e);
}

// The cards stand 340 px apart. All their titles carry the same name, and each lies inside its own
// card's rectangle: Card1 spans 380 to 700 across, its title 390 to 690.
void AddCards(BotView& v, const std::vector<std::string>& titles) {
    v.ui.push_back(Element("UpgradeShopScreen", "UpgradeShopScreen", {0, 0, 1080, 1920}));
    for (size_t i = 0; i < titles.size(); ++i) {
        const float x = 40 + 340.0f * static_cast<float>(i);
        v.ui.push_back(Element("Card" + std::to_string(i), "UpgradeShopScreen", {x, 600, 320, 560}, {}, true));
        v.ui.push_back(Element("Title", "UpgradeShopScreen", {x + 10, 1000, 300, 120}, titles[i]));
    }
}

// Decisions at the bot's pace (a tenth of a second) until one that is not "None".
BotCommand FirstAction(sim::Bot& bot, const BotView& v, double from, double until) {
    // Every step is a real decision that may change the bot's state, so the next call for the same
    // bot has to start later than this one ended.
    for (double t = from; t <= until; t += 0.1) {
        BotCommand c = bot.Decide(v, t);
        if (c.kind != BotCommand::Kind::None) return c;
    }
    // Nothing was done in time. The default command stands for that, and a caller can compare its
    // kind with None.
    return {};
}

// Health is a fraction from 0 to 1. The slot is the index of the expected title, or -1 when no
// card can be taken.
struct CardCase {
    const char* name;
    std::vector<std::string> titles;
    float health;
    int slot;
};

class CardChoice : public ::testing::TestWithParam<CardCase> {};

TEST_P(CardChoice, TheBestCardByThePriority) {
    EXPECT_EQ(sim::Bot::ChooseCard(GetParam().titles, GetParam().health), GetParam().slot);
}

// At full health HEAVY ROUNDS wins, but at 0.2 VITALITY beats both it and PLATING. A title the bot
// does not know ranks below a known one and above TREASURE, and an empty title is no card at all.
// The names end up in the test names, where only letters, digits and underscores are allowed.
INSTANTIATE_TEST_SUITE_P(
    Bot, CardChoice,
    ::testing::Values(CardCase{"DamageFirst", {"MAGNET", "HEAVY ROUNDS", "VITALITY"}, 1.0f, 1},
                      CardCase{"AnyCase", {"sprinter", "Quick Trigger", "magnet"}, 1.0f, 1},
                      CardCase{"LowHealthSurvives", {"HEAVY ROUNDS", "PLATING", "VITALITY"}, 0.2f, 2},
                      CardCase{"UnknownBeforeTreasure", {"TREASURE", "A NEW CARD", ""}, 1.0f, 1},
                      CardCase{"KnownBeforeUnknown", {"A NEW CARD", "SPRINTER"}, 1.0f, 1},
                      CardCase{"NothingToTake", {"", "", ""}, 1.0f, -1}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(Bot, SpendsTheRunsCoinsInTheGunShop) {
    using S = sim::GunOffer::State;
    const std::vector<sim::GunOffer> oneHeld{{"GunCard_Pistol", S::Held, 500, 55, false},
                                             {"GunCard_SMG", S::Buy, 1500, 66, false},
                                             {"GunCard_Minigun", S::Buy, 6000, 90, false},
                                             {"GunCard_Shotgun", S::Buy, 1200, 18, false}};
    struct Case {
        const char* name;
        std::vector<sim::GunOffer> offers;
        int coins;
        std::string card;
    };
    std::vector<sim::GunOffer> owned = oneHeld;
    owned[3].state = S::Equip;
    std::vector<sim::GunOffer> twoHeld = oneHeld;
    twoHeld[1].state = S::Held;
    twoHeld[1].price = 2200;
    std::vector<sim::GunOffer> maxed = twoHeld;
    maxed[0].maxLevel = true;
    std::vector<sim::GunOffer> muchBetter = twoHeld;
    muchBetter[2].dps = 400;  // beats the weaker held gun (55) by 345: 0.0575 a coin against the upgrade's 0.022
    for (const Case& c : {Case{"BestAffordableGunForTheFreeHand", oneHeld, 2000, "GunCard_SMG"},
                          Case{"MostDpsPerCoinNotTheDearest", oneHeld, 9000, "GunCard_SMG"},
                          Case{"AGunThatBeatsTheWeakerHeldOneByEnough", muchBetter, 9000, "GunCard_Minigun"},
                          Case{"TheOwnedOneIsEquippedFirst", owned, 9000, "GunCard_Shotgun"},
                          Case{"AnUpgradeWhenNoGunIsAffordable", oneHeld, 700, "GunCard_Pistol"},
                          Case{"BothHandsHeldTheBestValueUpgrade", twoHeld, 9000, "GunCard_Pistol"},
                          Case{"NotAtTheLastLevel", maxed, 9000, "GunCard_SMG"},
                          Case{"NotEnoughCoins", oneHeld, 400, ""},
                          Case{"NoCoinsShown", oneHeld, -1, ""}})
        EXPECT_EQ(sim::Bot::ChooseGunPurchase(c.offers, c.coins), c.card) << c.name;
    // The shown DPS counts one bullet on one enemy: in a swarm the spread's pellets
    // (18 x 4 = 72 for 1,200 coins) beat the SMG's 66 for 1,500; alone they do not.
    EXPECT_EQ(sim::Bot::ChooseGunPurchase(oneHeld, 2000, 30), "GunCard_Shotgun");
    EXPECT_EQ(sim::Bot::ChooseGunPurchase(oneHeld, 2000, 3), "GunCard_SMG");
    // Coins are saved for the best buy when the next wave's income reaches it, and
    // spent on the next best when it does not.
    EXPECT_EQ(sim::Bot::ChooseGunPurchase(muchBetter, 3000, 0, 4000), "");
    EXPECT_EQ(sim::Bot::ChooseGunPurchase(muchBetter, 3000, 0, 1000), "GunCard_Pistol");
    EXPECT_EQ(sim::Bot::ChooseGunPurchase(muchBetter, 7000, 0, 4000), "GunCard_Minigun");
    std::vector<sim::GunOffer> alittleBetter = muchBetter;
    alittleBetter[2].dps = 255;  // 0.033 a coin against the upgrade's 0.022: not worth a wave with weaker guns
    EXPECT_EQ(sim::Bot::ChooseGunPurchase(alittleBetter, 3000, 0, 4000), "GunCard_Pistol");

    // Read from the screen: the card's shown view, price and DPS.
    BotView v = GameView();
    v.ui.push_back(Element("PerksShopScreen", "PerksShopScreen", {0, 0, 1080, 1920}));
    v.ui.push_back(Element("ShopCoinText", "PerksShopScreen", {400, 1500, 260, 70}, "1,250"));
    v.ui.push_back(Element("GunCard_SMG", "PerksShopScreen", {100, 700, 250, 420}, {}, true));
    v.ui.push_back(Element("DPSText", "PerksShopScreen", {180, 850, 130, 40}, "66.00"));
    v.ui.push_back(Element("BuyView", "PerksShopScreen", {120, 800, 205, 64}));
    v.ui.push_back(Element("GunPriceText", "PerksShopScreen", {180, 720, 150, 46}, "1,200"));
    v.ui.push_back(Element("GunCard_Rifle", "PerksShopScreen", {400, 700, 250, 420}, {}, true));
    v.ui.push_back(Element("UpgradeView", "PerksShopScreen", {420, 800, 205, 64}));
    v.ui.push_back(Element("MaxLevel", "PerksShopScreen", {420, 720, 220, 46}, "MAX LEVEL"));
    int coins = 0;
    const std::vector<sim::GunOffer> seen = sim::Bot::ReadGunShop(v, coins);
    EXPECT_EQ(coins, 1250);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].state, S::Buy);
    EXPECT_EQ(seen[0].price, 1200);
    EXPECT_FLOAT_EQ(seen[0].dps, 66.0f);
    EXPECT_EQ(seen[1].state, S::Held);
    EXPECT_TRUE(seen[1].maxLevel);
    EXPECT_FALSE(seen[0].maxLevel);
}

TEST(Bot, BuysForTheBossBeforeTheBossWave) {
    // The HUD's "wave of total" tells the last timed wave; the shop after it weighs
    // the guns against one target, where the spread's pellets count for little.
    struct Case {
        const char* wave;
        std::string card;
    };
    for (const Case& c : {Case{"5/7", "GunCard_Shotgun"}, Case{"6/7", "GunCard_SMG"}, Case{"6/\u221e", "GunCard_Shotgun"},
                          Case{"", "GunCard_Shotgun"}}) {
        sim::DefaultBot bot;
        BotView play = GameView();
        if (*c.wave) play.ui.push_back(Element("WaveOfTotalText", "GameScreen", {440, 1600, 200, 44}, c.wave));
        for (int i = 0; i < 30; ++i) AddEnemy(play, 9.0f * std::cos(0.2f * i), 9.0f * std::sin(0.2f * i));
        bot.Decide(play, 5.0);
        BotView shop = GameView();
        shop.ui.push_back(Element("PerksShopScreen", "PerksShopScreen", {0, 0, 1080, 1920}));
        shop.ui.push_back(Element("ShopCoinText", "PerksShopScreen", {400, 1500, 260, 70}, "2,000"));
        auto card = [&](const char* name, float x, const char* view, const char* price, const char* dps) {
            shop.ui.push_back(Element(name, "PerksShopScreen", {x, 700, 250, 420}, {}, true));
            shop.ui.push_back(Element(view, "PerksShopScreen", {x + 20, 800, 205, 64}));
            shop.ui.push_back(Element("GunPriceText", "PerksShopScreen", {x + 80, 720, 150, 46}, price));
            shop.ui.push_back(Element("DPSText", "PerksShopScreen", {x + 80, 850, 130, 40}, dps));
        };
        card("GunCard_Pistol", 40, "UpgradeView", "500", "55.00");
        card("GunCard_SMG", 300, "BuyView", "1,500", "66.00");
        card("GunCard_Shotgun", 560, "BuyView", "1,200", "18.00");
        const BotCommand buy = FirstAction(bot, shop, 6.0, 8.0);
        EXPECT_EQ(buy.kind, BotCommand::Kind::Click) << c.wave;
        EXPECT_EQ(buy.target, c.card) << c.wave;
    }
}

TEST(Bot, AnswersEachScreenAfterAPlayersReactionWithTheFingerFree) {
    // One bot goes through both screens, so the times below run on from 1.0 to 11.5.
    sim::DefaultBot bot;
    // The level-up screen while the joystick is held: first the finger lets go.
    BotView play = GameView();
    AddEnemy(play, 3, 0);
    // The enemy three metres away gets the joystick held, which the release below depends on.
    ASSERT_EQ(FirstAction(bot, play, 1.0, 1.5).kind, BotCommand::Kind::Hold);
    BotView cards = GameView();
    AddCards(cards, {"MAGNET", "HEAVY ROUNDS", "SPRINTER"});
    EXPECT_EQ(bot.Decide(cards, 2.0).kind, BotCommand::Kind::Release);
    EXPECT_EQ(bot.Decide(cards, 2.1).kind, BotCommand::Kind::None);  // still reading the cards
    BotCommand take = FirstAction(bot, cards, 2.2, 3.0);
    EXPECT_EQ(take.kind, BotCommand::Kind::Click);
    // HEAVY ROUNDS is the second title, and slots count from 0.
    EXPECT_EQ(take.target, "Card1");

    // Between waves: the next wave after a second.
    BotView shop = GameView();
    shop.ui.push_back(Element("PerksShopScreen", "PerksShopScreen", {0, 0, 1080, 1920}));
    shop.ui.push_back(Element("NextWaveButton", "PerksShopScreen", {240, 220, 600, 160}, {}, true));
    EXPECT_EQ(bot.Decide(shop, 10.0).kind, BotCommand::Kind::None);
    // The shop is first seen at 10.0 and the wait counts from there: still nothing at 10.8, then a
    // click somewhere from 10.95 to 11.5.
    EXPECT_EQ(FirstAction(bot, shop, 10.1, 10.85).kind, BotCommand::Kind::None);
    BotCommand next = FirstAction(bot, shop, 10.95, 11.5);
    EXPECT_EQ(next.kind, BotCommand::Kind::Click);
    EXPECT_EQ(next.target, "NextWaveButton");
}

TEST(Bot, TakesAFreeReviveAndNeverAnAdvertisement) {
    for (const auto& [tokens, expected] : std::vector<std::pair<std::string, std::string>>{
             {"x2", "ReviveButton"}, {"x0", "NoThanksButton"}}) {
        // A new bot for each case, so that its reaction starts afresh at 50.0 and nothing carries
        // over from the other.
        sim::IdleBot bot;
        BotView lose = GameView();
        lose.ui.push_back(Element("LoseScreen", "LoseScreen", {0, 0, 1080, 1920}));
        lose.ui.push_back(Element("ReviveButton", "LoseScreen", {260, 500, 560, 160}, {}, true));
        // The number of revive tokens is known only from this text. With "x0" the same button is
        // still there and can be clicked, yet the bot must decline.
        lose.ui.push_back(Element("ReviveKeyText", "LoseScreen", {700, 530, 110, 100}, tokens));
        lose.ui.push_back(Element("NoThanksButton", "LoseScreen", {330, 300, 420, 110}, {}, true));
        BotCommand c = FirstAction(bot, lose, 50.0, 52.0);
        EXPECT_EQ(c.kind, BotCommand::Kind::Click) << tokens;
        EXPECT_EQ(c.target, expected) << tokens;
    }
}

TEST(Bot, KeepsClearOfEnemiesItCannotShoot) {
    // The gun is seen in the left hand; an enemy is at arm's length on the right and
    // a crowd comes from the right: the bot neither walks into them nor stays.
    sim::DefaultBot bot;
    BotView v = GameView();
    AddEnemy(v, 0.9f, 0.0f);
    AddEnemy(v, 2.5f, 0.8f);
    AddEnemy(v, 2.6f, -0.9f);
    AddEnemy(v, 3.4f, 0.1f);
    // The view stays the same for two seconds, so every decision in that time is checked and not
    // just the first.
    for (double t = 1.0; t < 3.0; t += 0.1) {
        BotCommand c = bot.Decide(v, t);
        if (c.kind != BotCommand::Kind::Hold) continue;
        // The stick has length 1, so an x below 0.5 means heading at least 60 degrees away from
        // straight right, where the crowd is.
        EXPECT_LT(c.stick.x, 0.5f) << "at " << t << ": (" << c.stick.x << ", " << c.stick.y << ")";
        EXPECT_NEAR(c.stick.x * c.stick.x + c.stick.y * c.stick.y, 1.0f, 1e-3f);
    }
    sim::IdleBot idle;
    // The idle bot never holds the stick, even with the enemy this close.
    for (double t = 1.0; t < 3.0; t += 0.1) EXPECT_NE(idle.Decide(v, t).kind, BotCommand::Kind::Hold);
}

// The screen of a hero standing at `pos` (metres from the middle of the map), with
// the ground's middle where it lies from him.
BotView ViewFrom(eng::Vector2 pos) {
    BotView v = GameView();
    SeenObject ground;
    ground.kind = SeenObject::Kind::Ground;
    // The ground moves against the hero: standing at (5, -3) he sees its middle at (540 - 500, 960
    // + 300) = (40, 1260).
    ground.at = {540 - pos.x * 100, 960 - pos.y * 100};
    ground.extent = {-2000, -2000, 5000, 6000};
    v.objects.push_back(ground);
    return v;
}

TEST(Bot, WalksTowardsABossSeenOutOfTheGunsReach) {
    sim::DefaultBot bot;
    BotView v = ViewFrom({0, 0});
    SeenObject boss;
    boss.kind = SeenObject::Kind::Boss;
    // That is y = 2260, above the screen's top edge at 1920.
    boss.at = {540 + 300, 960 + 1300};  // 13 m up the screen, a little right
    boss.extent = {boss.at.x - 60, boss.at.y - 60, 120, 120};
    v.objects.push_back(boss);
    const BotCommand c = FirstAction(bot, v, 1.0, 2.0);
    ASSERT_EQ(c.kind, BotCommand::Kind::Hold);
    // Straight at the boss would be about (0.22, 0.97), so the bound leaves room for some
    // swerving.
    EXPECT_GT(c.stick.y, 0.7f) << "(" << c.stick.x << ", " << c.stick.y << ")";
}

TEST(Bot, WithNothingInSightItSearchesTheWholeMap) {
    // The hero walks where the stick points, 4 m/s; nothing is ever in sight. Every
    // part of the map (±24 m round its middle) comes within sight of the hero: a
    // few metres across the screen, more up it.
    sim::DefaultBot bot;
    eng::Vector2 pos{5, -3};
    std::vector<eng::Vector2> path;
    eng::Vector2 stick{};
    for (double t = 0.0; t < 400.0; t += 0.1) {
        const BotCommand c = bot.Decide(ViewFrom(pos), t);
        // The stick keeps its last direction until a new Hold or a Release, as a finger resting on
        // it would. A None therefore lets the hero walk on.
        if (c.kind == BotCommand::Kind::Hold) stick = c.stick;
        if (c.kind == BotCommand::Kind::Release) stick = {};
        // A step is 0.1 s at 4 m/s, so 0.4 m. The hero is stopped at 27 m, a little beyond the
        // outermost points checked.
        pos = {std::clamp(pos.x + stick.x * 0.4f, -27.0f, 27.0f), std::clamp(pos.y + stick.y * 0.4f, -27.0f, 27.0f)};
        path.push_back(pos);
    }
    // Checks a grid of 9 by 9 points, 6 m apart.
    for (float x = -24; x <= 24; x += 6)
        for (float y = -24; y <= 24; y += 6) {
            bool seen = false;
            // A point is in sight when it is less than 4.5 m to either side, 7 m below or 15 m
            // above the hero. From (5, -3) that covers x from 0.5 to 9.5 and y from -10 to 12.
            for (const eng::Vector2& p : path) seen = seen || (std::fabs(p.x - x) < 4.5f && p.y - y < 7.0f && y - p.y < 15.0f);
            EXPECT_TRUE(seen) << "never in sight: (" << x << ", " << y << ")";
        }
}

TEST(Bot, NamesAreTheDocumentedOnes) {
    for (const std::string& name : sim::BotNames()) {
        auto bot = sim::MakeBot(name);
        ASSERT_TRUE(bot) << name;
        // The name must lead back to itself, so a bot listed under one name and made under another
        // is caught.
        EXPECT_EQ(bot->name(), name);
    }
    // An unknown name gives no bot rather than a default one.
    EXPECT_FALSE(sim::MakeBot("perfect"));
}

// [SECTION] Perception

class BotViewTest : public testing_support::EngineTest {};

TEST_F(BotViewTest, SeesDrawnShapesWhereTheCameraPutsThemAndTheShownUI) {
    // No run, no enemies' or hero's components: only what a renderer draws.
    eng::InstallUI(E());
    eng::Object& cam = E().CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    // Tilted 57 degrees down from a height of 14, the camera meets the ground 14 / tan 57 = 9.1 m
    // ahead, so it looks almost exactly at the origin, where the hero stands.
    cam.transform().SetPosition({0, 14, -9});
    cam.transform().SetLocalEulerAngles({57, 0, 0});
    cam.AddComponent<eng::Camera>();
    // The name and the shape are all that tells these objects apart, so the view can only go by
    // what is drawn.
    auto figure = [&](const char* name, eng::VisualShape shape, eng::Vector3 at) -> eng::Object& {
        eng::Object& o = E().CreateObject(name);
        o.transform().SetPosition(at);
        o.AddComponent<eng::Visual>().shape = shape;
        return o;
    };
    figure("Pellor", eng::VisualShape::Hero, {0, 0, 0});
    figure("Foe", eng::VisualShape::Enemy, {2, 0, 3});
    figure("Far", eng::VisualShape::Enemy, {0, 0, -40});  // behind the camera
    figure("Glow", eng::VisualShape::Particles, {1, 0, 1});
    eng::Object& hidden = figure("Hidden", eng::VisualShape::Coin, {1, 0, 2});
    // The coin lies well within the camera's view, so being inactive is the one reason for it to
    // be left out.
    hidden.SetActive(false);

    eng::Object& canvas = E().CreateObject("Canvas");
    canvas.AddComponent<eng::Canvas>();
    eng::Object& screen = E().CreateObject("PauseScreen", &canvas);
    eng::EnsureRect(screen);
    eng::Object& button = E().CreateObject("ResumeButton", &screen);
    eng::EnsureRect(button).SetSizeDelta({300, 100});
    button.AddComponent<eng::Button>();
    eng::Object& label = E().CreateObject("Text", &button);
    eng::EnsureRect(label);
    label.AddComponent<eng::Text>().text = "RESUME";
    eng::Object& gone = E().CreateObject("HomeButton", &screen);
    eng::EnsureRect(gone);
    gone.SetActive(false);
    Frames(2);

    BotView v = BotView::Capture(E());
    const eng::Camera* camera = eng::Camera::main();
    ASSERT_NE(camera, nullptr);
    int enemies = 0;
    for (const SeenObject& o : v.objects) {
        EXPECT_NE(o.kind, SeenObject::Kind::Coin) << "an inactive coin is not seen";
        if (o.kind != SeenObject::Kind::Enemy) continue;
        ++enemies;
        // The expected point is Foe's, whichever enemy is found. Far would fail here as well as in
        // the count of one below.
        eng::Vector3 p = camera->WorldToScreenPoint({2, 0, 3});
        EXPECT_NEAR(o.at.x, p.x, 0.5f);
        EXPECT_NEAR(o.at.y, p.y, 0.5f);
    }
    EXPECT_EQ(enemies, 1);
    ASSERT_NE(v.Hero(), nullptr);
    const SeenElement* resume = v.Find("ResumeButton");
    ASSERT_NE(resume, nullptr);
    EXPECT_TRUE(resume->button);
    EXPECT_EQ(resume->screen, "PauseScreen");
    // Looks for the label under the button, since a name as common as "Text" would not pick out
    // one element of the whole screen.
    const SeenElement* text = v.FindIn("ResumeButton", "Text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "RESUME");
    EXPECT_FALSE(v.Shows("HomeButton"));
}

TEST_F(BotViewTest, TheGroundIsSeenAlsoWhenItReachesBehindTheCamera) {
    // The hero far up a big map: the ground's near edge lies behind the camera.
    eng::Object& cam = E().CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    // The camera stands 9 m behind a hero at z = 20, so at z = 11. With its tilt, ground points
    // below about z = -10.6 lie behind it, while the middle at z = 0 is still in front and can be
    // projected.
    cam.transform().SetPosition({0, 14, 20 - 9});
    cam.transform().SetLocalEulerAngles({57, 0, 0});
    cam.AddComponent<eng::Camera>();
    eng::Object& ground = E().CreateObject("Ground");
    auto& look = ground.AddComponent<eng::Visual>();
    look.shape = eng::VisualShape::Plane;
    look.scale = {60, 1, 60};
    Frames(1);
    BotView v = BotView::Capture(E());
    const SeenObject* seen = nullptr;
    for (const SeenObject& o : v.objects)
        if (o.kind == SeenObject::Kind::Ground) seen = &o;
    // A ground dropped because part of it cannot be projected would fail here.
    ASSERT_NE(seen, nullptr);
    const eng::Vector3 middle = eng::Camera::main()->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(seen->at.x, middle.x, 0.5f);
    EXPECT_NEAR(seen->at.y, middle.y, 0.5f);
}

TEST(BotSources, IncludeNothingOfTheGamesState) {
    // The bots and their view may reach the engine's drawing, UI and camera only:
    // the run, the enemies, the hero and the rest of the game are out of bounds.
    const std::regex include(R"(#include\s+"([^"]+)\")");
    // These are beginnings of paths: "sim/bot" lets in both the bot's and the view's header, an
    // entry ending in a slash lets in a whole directory, and the rendering entry a single header.
    const std::vector<std::string> allowed{"sim/bot", "platform/core/", "platform/ui/", "platform/render/visual.h",
                                           "platform/input/input_system.h"};
    for (const char* file : {"bot.h", "bot.cpp", "bot_view.h", "bot_view.cpp"}) {
        const std::string path = std::string(TARNWICK_SOURCE_DIR) + "/src/sim/" + file;
        std::ifstream in(path);
        // Without this an unreadable file would have no lines and pass unchecked.
        ASSERT_TRUE(in) << path;
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string header = m[1];
            bool ok = false;
            // Finding the entry at position 0 means the header starts with it. Only the four
            // files' own includes are read; what an allowed header includes in turn is not
            // followed.
            for (const std::string& a : allowed) ok = ok || header.rfind(a, 0) == 0;
            EXPECT_TRUE(ok) << file << " includes " << header;
        }
    }
}

}  // namespace
