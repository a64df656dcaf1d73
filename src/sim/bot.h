#pragma once
// Autoplay bots: each decides from a BotView (what the screen shows) what a player
// would do next with the inputs a player has: hold the joystick at a value, let go,
// or click a named UI element. They never see the run's state.
//
//   default  judges 16 directions a few metres ahead: away from enemies that come
//            too near (the boss most of all), keeping the ones in the guns' reach on
//            the side of the hand seen holding a gun (the hero faces where he walks,
//            and with two guns each hand covers its side from the front to a little
//            behind; a single gun swings round to anything), towards
//            coins and gems, clear of walls and obstacles, back to the middle of the
//            map when far out; stands while no enemy is near, walks towards one seen
//            out of the guns' reach, and after a few seconds with none in sight
//            searches the map lane by lane (SearchWaypoint). Takes the best card by
//            kCardPriority; between waves spends the run's coins in the gun shop
//            (ChooseGunPurchase), then starts the next wave; spends a free revive when
//            the lose screen shows one, else declines.
//   idle     stands still and otherwise does the same on the screens (a floor for
//            balance: what the guns do on their own).
//
// Reaction times are a player's, not a machine's: a screen is answered some tenths
// of a second after it shows.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/vector2.h"
#include "sim/bot_view.h"

namespace sim {

struct BotCommand {
    enum class Kind { None, Hold, Release, Click };
    Kind kind = Kind::None;
    eng::Vector2 stick{};  // Hold: the joystick value, inside the unit disc
    std::string target;    // Click: the element's name

    static BotCommand Hold(eng::Vector2 v) { return {Kind::Hold, v, {}}; }
    static BotCommand Release() { return {Kind::Release, {}, {}}; }
    static BotCommand Click(std::string name) { return {Kind::Click, {}, std::move(name)}; }
};

// The cards by preference, best first (titles as the card shows them, any case).
// With the health bar below kLowHealth the survival cards come first.
inline constexpr std::string_view kCardPriority[] = {
    "Heavy Rounds", "Quick Trigger", "Vitality",  "Energy Shield", "Plating", "Long Barrel",
    "Sharp Eye",    "Brutal Hits",   "Steady Shield", "Light Boots", "Magnet", "Sprinter",
};
inline constexpr std::string_view kSurvivalCards[] = {"Vitality", "Energy Shield", "Plating", "Steady Shield"};
inline constexpr float kLowHealth = 0.35f;

// One card of the between-waves gun shop as the screen shows it.
struct GunOffer {
    enum class State { Buy, Equip, Held };
    std::string card;  // the card's element name
    State state = State::Buy;
    int price = 0;     // the price shown (0 when none)
    float dps = 0.0f;  // the DPS shown
    bool maxLevel = false;
};

class Bot {
public:
    virtual ~Bot() = default;
    virtual std::string name() const = 0;
    // What to do now. `now` is the run's clock in seconds; calls come a few times a
    // second, in order.
    BotCommand Decide(const BotView& view, double now);

    // The slot (0..2) of the best card among the titles shown (empty: no card in
    // that slot), by kCardPriority; cards it does not know come after those it does,
    // "Treasure" last. `health` is the health bar's fill.
    static int ChooseCard(const std::vector<std::string>& titles, float health);
    // The gun cards of the shop on screen, and the run's coins it shows (-1: none).
    static std::vector<GunOffer> ReadGunShop(const BotView& view, int& coins);
    // What an upgrade is taken to add to the DPS shown (the card shows only the
    // present level's): a fifth.
    static constexpr double kUpgradeGain = 0.2;
    // How many enemies a player expects one volley of the card's gun to hit, in a
    // crowd of `crowd` on screen: the shown DPS counts one bullet on one enemy, and
    // two pistols, a spread, a piercing shot or a blast reach more as the crowd grows.
    static double VolleyReach(const std::string& card, int crowd);
    // Whether the wave on the HUD ("6/7") is the last before the boss's, whose shop
    // then buys for one big target (the crowd of one). Endless ("6/∞") never is.
    static bool BossWaveNext(const SeenElement* waveOfTotal);
    // Coins are saved for a dearer buy only when it adds this many times as much a coin.
    static constexpr double kSaveFor = 2.0;
    // The card to click in the gun shop, or "" for none: with a hand free, an owned gun
    // out of the hands first; then, of every gun and upgrade within `coins` plus the
    // `income` the next wave is expected to bring, the one that adds the most damage a
    // second per coin against the crowd of the last wave (a new gun its reach times its
    // DPS into a free hand, or what it beats the weaker held gun by: it takes a hand);
    // when that one costs more than `coins` and adds more than kSaveFor times as much
    // a coin as the best buy now, nothing (the coins are saved for it).
    static std::string ChooseGunPurchase(const std::vector<GunOffer>& offers, int coins, int crowd = 0,
                                         int income = 0);

protected:
    // Play on the game screen (no other screen is up).
    virtual BotCommand Play(const BotView& view, double now) = 0;

private:
    // When each screen that asks for an answer was first seen (for reaction times).
    double Since(const std::string& screen, double now);
    BotCommand ClickWhenFree(std::string name);

    std::map<std::string, double> seen_;
    double nextPurchase_ = 0.0;
    int purchases_ = 0;  // clicks in the shop on screen
    int crowd_ = 0;      // the most enemies seen at once since the last shop
    int shopCrowd_ = 0;  // the crowd the shop on screen buys for
    bool bossNext_ = false;  // the wave being played is the last before the boss's
    int coinsLeft_ = -1;     // the coins shown when the last shop was left (-1: none yet)
    int shopIncome_ = -1;    // what the last wave brought, read at the shop on screen
    bool holding_ = false;
    double holdSince_ = 0.0;
};

class IdleBot final : public Bot {
public:
    std::string name() const override { return "idle"; }

protected:
    BotCommand Play(const BotView&, double) override { return BotCommand::Release(); }
};

class DefaultBot final : public Bot {
public:
    std::string name() const override { return "default"; }

protected:
    BotCommand Play(const BotView& view, double now) override;

private:
    eng::Vector2 last_{};        // the direction held, or (0, 0)
    bool gunLeft_ = true, gunRight_ = true;  // which hands were last seen holding a gun
    eng::Vector2 groundAt_{};    // where the ground's centre was on screen at the last check
    double stuckCheck_ = 0.0;    // when the last check was
    eng::Vector2 blocked_{};     // a direction that went nowhere, avoided until blockedUntil_
    double blockedUntil_ = -1.0;
    double lastThreat_ = 0.0;    // when an enemy was last in sight
    // The search round the map: the next waypoint of its route, and since when.
    // `at` is where the hero stands from the middle of the map, in screen metres;
    // answers the way to the waypoint from there.
    eng::Vector2 SearchWaypoint(eng::Vector2 at, double now);
    bool searchStarted_ = false;
    size_t searchNext_ = 0;
    double waypointSince_ = 0.0;
};

// "default" or "idle"; nullptr for another name.
std::unique_ptr<Bot> MakeBot(std::string_view name);
std::vector<std::string> BotNames();

}  // namespace sim
