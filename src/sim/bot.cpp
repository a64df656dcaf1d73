#include "sim/bot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <set>
#include <cstdlib>

namespace sim {

namespace {

// Reaction times, in seconds after a screen shows.
constexpr double kCardDelay = 0.5;
constexpr double kNextWaveDelay = 1.0;
constexpr double kShopDelay = 0.6;        // the shop is read before the first purchase
constexpr double kPurchaseInterval = 0.3;
constexpr int kMostPurchases = 8;         // per visit: a click that buys nothing is not repeated for ever
constexpr double kReviveDelay = 0.8;
constexpr double kResumeDelay = 0.3;
constexpr double kStartDelay = 0.5;
constexpr double kRetouchDelay = 0.3;

// Steering, in metres as the screen shows them around the hero.
constexpr int kDirections = 16;
constexpr float kLookAhead = 3.0f;       // how far ahead a direction is judged
constexpr float kThreatRadius = 11.0f;   // enemies farther away are left to the guns
constexpr float kCalmRadius = 6.5f;      // with no enemy nearer, the hero may stand
constexpr float kPickupRadius = 8.0f;
constexpr float kGunReach = 7.5f;        // about the guns' range
constexpr float kCoveredCos = -0.5f;     // cos 120°: what lies further back is out of the hands' sectors
constexpr float kSafeDistance = 2.0f;    // enemies nearer than this after the step count against it
constexpr float kCrowding = 1.0f;        // weight of that nearness (squared)
constexpr float kCloseRange = 3.0f;      // enemies this near are answered by turning, not by running
constexpr float kFrontCos = 0.996f;      // within 5° of the heading: neither hand's side
constexpr float kCloseBehind = 1.5f, kCloseHeadOn = 0.5f, kCloseSide = 1.0f;
constexpr float kPickupGain = 0.8f;   // pull of a coin or gem nearby
constexpr float kCentreGain = 0.6f;   // pull back to the middle of the map
constexpr float kKeep = 0.3f;         // keeping to the direction held (no dithering)
constexpr float kCoverGain = 0.4f;       // weight of keeping each enemy in reach in front or at the side
constexpr float kObstacleMargin = 0.7f;  // clearance kept from walls and obstacles
constexpr float kHandOffset = 0.15f;     // a gun this far from the hero's middle is in a hand
constexpr float kSmallObstacle = 0.6f;   // smaller shapes (bullets, pickups) are walked through
constexpr float kCentreFree = 9.0f;      // no pull back to the middle within this distance
constexpr double kSearchAfter = 4.0;     // seconds without an enemy in sight before looking for one
constexpr float kSearchGain = 1.0f;
// The search walks lanes up and down the map, this far apart (about the width the
// screen shows round the hero), as far out as this from the middle.
constexpr float kLaneSpacing = 8.0f;
constexpr float kSearchReach = 24.0f;
constexpr float kWaypointReached = 2.5f;
constexpr double kWaypointGiveUp = 25.0;  // a waypoint not reached by then is passed over
constexpr float kApproachGain = 1.0f;     // pull towards an enemy seen too far for the guns
constexpr double kStuckInterval = 0.5;
constexpr float kStuckDistance = 0.2f;   // moved less than this in a stuck interval: blocked

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

int Rank(const std::string& title, float health) {
    const std::string t = Upper(title);
    if (t.empty()) return 1000;
    if (t == "TREASURE") return 900;
    if (health < kLowHealth) {
        for (size_t i = 0; i < std::size(kSurvivalCards); ++i)
            if (Upper(kSurvivalCards[i]) == t) return static_cast<int>(i);
    }
    for (size_t i = 0; i < std::size(kCardPriority); ++i)
        if (Upper(kCardPriority[i]) == t) return 100 + static_cast<int>(i);
    return 500;
}

int Tokens(const SeenElement* text) {
    if (!text) return 0;
    int n = 0;
    bool digits = false;
    for (char c : text->text) {
        if (c >= '0' && c <= '9') {
            n = n * 10 + (c - '0');
            digits = true;
            if (n > 1000000) break;
        } else if (digits) {
            break;
        }
    }
    return n;
}

}  // namespace

bool Bot::BossWaveNext(const SeenElement* waveOfTotal) {
    if (!waveOfTotal) return false;
    const std::string& t = waveOfTotal->text;
    const size_t slash = t.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 >= t.size()) return false;
    int wave = 0, total = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (i == slash) continue;
        const char c = t[i];
        if (c < '0' || c > '9') return false;  // "7/∞": endless has no boss
        int& n = i < slash ? wave : total;
        if (n > 100000) return false;
        n = n * 10 + (c - '0');
    }
    return total > 1 && wave == total - 1;
}

namespace {

float Length(eng::Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float Dot(eng::Vector2 a, eng::Vector2 b) { return a.x * b.x + a.y * b.y; }

}  // namespace

// [SECTION] The screens

double Bot::Since(const std::string& screen, double now) { return now - seen_.try_emplace(screen, now).first->second; }

BotCommand Bot::ClickWhenFree(std::string name) {
    if (holding_) {
        holding_ = false;
        return BotCommand::Release();
    }
    return BotCommand::Click(std::move(name));
}

int Bot::ChooseCard(const std::vector<std::string>& titles, float health) {
    int best = -1, bestRank = 0;
    for (size_t i = 0; i < titles.size(); ++i) {
        if (titles[i].empty()) continue;
        int r = Rank(titles[i], health);
        if (best < 0 || r < bestRank) {
            best = static_cast<int>(i);
            bestRank = r;
        }
    }
    return best;
}

BotCommand Bot::Decide(const BotView& view, double now) {
    static const char* const kScreens[] = {"WinScreen", "LoseScreen", "UpgradeShopScreen", "PerksShopScreen",
                                           "PauseScreen"};
    std::set<std::string> shown;
    for (const char* s : kScreens)
        if (view.Shows(s)) shown.insert(s);
    std::erase_if(seen_, [&](const auto& e) { return !shown.contains(e.first); });
    const SeenElement* healthBar = view.Find("HealthBarFill");
    const float health = healthBar && healthBar->fill >= 0.0f ? healthBar->fill : 1.0f;
    auto wait = [this]() {
        if (!holding_) return BotCommand{};
        holding_ = false;
        return BotCommand::Release();
    };

    if (shown.contains("WinScreen")) return wait();
    if (shown.contains("LoseScreen")) {
        // The revive offer: a free revive is taken, an advertisement never.
        if (!view.Shows("ReviveButton") || !view.Shows("NoThanksButton")) return wait();
        if (Since("LoseScreen", now) < kReviveDelay) return wait();
        const bool free = Tokens(view.Find("ReviveKeyText")) > 0;
        return ClickWhenFree(free ? "ReviveButton" : "NoThanksButton");
    }
    if (shown.contains("UpgradeShopScreen")) {
        if (Since("UpgradeShopScreen", now) < kCardDelay) return wait();
        std::vector<std::string> titles;
        for (int i = 0; i < 3; ++i) {
            const std::string card = "Card" + std::to_string(i);
            const SeenElement* title = view.Find(card) ? view.FindIn(card, "Title") : nullptr;
            titles.push_back(title ? title->text : std::string());
        }
        const int slot = ChooseCard(titles, health);
        if (slot < 0) return wait();
        return ClickWhenFree("Card" + std::to_string(slot));
    }
    if (shown.contains("PerksShopScreen")) {
        const double since = Since("PerksShopScreen", now);
        if (since < kShopDelay) {
            purchases_ = 0;
            if (crowd_ > 0) shopCrowd_ = crowd_;
            // Before the boss wave the guns are weighed against one big target: sustained
            // fire, not the spread or the blast, brings it down.
            if (bossNext_) shopCrowd_ = 1;
            crowd_ = 0;
            shopIncome_ = -1;
            return wait();
        }
        int coins = -1;
        const std::vector<GunOffer> offers = ReadGunShop(view, coins);
        // What the last wave brought in, read off the coin counter: a player saves for a
        // gun that the next wave's coins will pay for. No shop follows the boss's wave.
        if (shopIncome_ < 0 && coins >= 0) shopIncome_ = coinsLeft_ >= 0 ? std::max(0, coins - coinsLeft_) : 0;
        const int income = bossNext_ ? 0 : std::max(0, shopIncome_);
        const std::string buy = ChooseGunPurchase(offers, coins, shopCrowd_, income);
        if (!buy.empty() && purchases_ < kMostPurchases) {
            if (now < nextPurchase_) return wait();
            nextPurchase_ = now + kPurchaseInterval;
            ++purchases_;
            return ClickWhenFree(buy);
        }
        if (since < kNextWaveDelay || now < nextPurchase_ || !view.Shows("NextWaveButton")) return wait();
        coinsLeft_ = coins;
        return ClickWhenFree("NextWaveButton");
    }
    if (shown.contains("PauseScreen")) {
        if (Since("PauseScreen", now) < kResumeDelay || !view.Shows("ResumeButton")) return wait();
        return ClickWhenFree("ResumeButton");
    }
    bossNext_ = BossWaveNext(view.Find("WaveOfTotalText"));
    int enemies = 0;
    for (const SeenObject& o : view.objects) enemies += o.kind == SeenObject::Kind::Enemy ? 1 : 0;
    crowd_ = std::max(crowd_, enemies);
    // A player looks before moving: nothing in the first moments of the level.
    if (now < kStartDelay) return wait();
    BotCommand c = Play(view, now);
    // The joystick's ring shows under a finger that holds it; when it does not, the
    // touch did not take: lift the finger and put it down again.
    if (c.kind == BotCommand::Kind::Hold && holding_ && !view.Shows("JoystickBound")) {
        if (now - holdSince_ >= kRetouchDelay) {
            holding_ = false;
            return BotCommand::Release();
        }
    }
    if (c.kind == BotCommand::Kind::Hold && !holding_) holdSince_ = now;
    if (c.kind == BotCommand::Kind::Hold) holding_ = true;
    if (c.kind == BotCommand::Kind::Release) holding_ = false;
    if (c.kind == BotCommand::Kind::Click && holding_) {
        holding_ = false;
        return BotCommand::Release();
    }
    return c;
}

// [SECTION] The gun shop

namespace {

int Digits(const std::string& text) {
    long long n = 0;
    bool any = false;
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        n = std::min<long long>(n * 10 + (c - '0'), 1000000000);
        any = true;
    }
    return any ? static_cast<int>(n) : 0;
}

// The DPS text: always two decimals, after the device's decimal separator (a
// comma in some formats, which strtof would stop at); 0 for none.
float ShownNumber(const std::string& text) { return static_cast<float>(Digits(text)) / 100.0f; }

}  // namespace

std::vector<GunOffer> Bot::ReadGunShop(const BotView& view, int& coins) {
    const SeenElement* coinText = view.Find("ShopCoinText");
    coins = coinText ? Digits(coinText->text) : -1;
    std::vector<GunOffer> out;
    for (const SeenElement& e : view.ui) {
        if (e.name.rfind("GunCard_", 0) != 0) continue;
        GunOffer o;
        o.card = e.name;
        if (view.FindIn(e.name, "BuyView"))
            o.state = GunOffer::State::Buy;
        else if (view.FindIn(e.name, "EquipView"))
            o.state = GunOffer::State::Equip;
        else if (view.FindIn(e.name, "UpgradeView"))
            o.state = GunOffer::State::Held;
        else
            continue;
        const SeenElement* price = view.FindIn(e.name, "GunPriceText");
        o.price = price ? Digits(price->text) : 0;
        const SeenElement* dps = view.FindIn(e.name, "DPSText");
        o.dps = dps ? ShownNumber(dps->text) : 0.0f;
        o.maxLevel = view.FindIn(e.name, "MaxLevel") != nullptr;
        out.push_back(std::move(o));
    }
    return out;
}

double Bot::VolleyReach(const std::string& card, int crowd) {
    struct Reach {
        const char* card;
        double alone, inCrowd;  // enemies one volley hits: one enemy in sight, a full crowd
        int full;               // the crowd at which it reaches inCrowd
    };
    static constexpr Reach kReach[] = {
        {"GunCard_TwinPistol", 2.0, 2.0, 1},      // two bullets a volley
        {"GunCard_Shotgun", 1.5, 4.0, 30},        // the spread: a close swarm takes most pellets
        {"GunCard_Rifle", 1.0, 3.0, 30},          // through a line of them
        {"GunCard_RocketLauncher", 1.0, 5.0, 40}, // the blast
    };
    for (const Reach& r : kReach) {
        if (card != r.card) continue;
        const double f = std::min(1.0, static_cast<double>(std::max(0, crowd)) / r.full);
        return r.alone + (r.inCrowd - r.alone) * f;
    }
    return 1.0;
}

std::string Bot::ChooseGunPurchase(const std::vector<GunOffer>& offers, int coins, int crowd, int income) {
    if (coins < 0) return {};
    auto worth = [crowd](const GunOffer& o) { return o.dps * VolleyReach(o.card, crowd); };
    int held = 0;
    double weakest = 0.0;
    for (const GunOffer& o : offers) {
        if (o.state != GunOffer::State::Held) continue;
        weakest = held == 0 ? worth(o) : std::min(weakest, worth(o));
        ++held;
    }
    const bool handFree = held < 2;
    // An owned gun out of the hands costs nothing to take up again.
    if (handFree) {
        const GunOffer* owned = nullptr;
        for (const GunOffer& o : offers)
            if (o.state == GunOffer::State::Equip && (!owned || worth(o) > worth(*owned))) owned = &o;
        if (owned) return owned->card;
    }
    // The best buy now, and the best within the coins the next wave brings too.
    const GunOffer* now = nullptr;
    const GunOffer* later = nullptr;
    double nowValue = 0.0, laterValue = 0.0;
    for (const GunOffer& o : offers) {
        if (o.price <= 0 || o.price > coins + std::max(0, income)) continue;
        double gain = 0.0;
        if (o.state == GunOffer::State::Buy)
            gain = handFree ? worth(o) : worth(o) - weakest;
        else if (o.state == GunOffer::State::Held && !o.maxLevel)
            gain = kUpgradeGain * worth(o);
        if (gain <= 0.0) continue;
        const double value = gain / o.price;
        if (o.price <= coins && value > nowValue) {
            now = &o;
            nowValue = value;
        }
        if (value > laterValue) {
            later = &o;
            laterValue = value;
        }
    }
    // Coins are saved only for a buy worth the wait: a wave with weaker guns costs too.
    if (later && later != now && laterValue > kSaveFor * nowValue) return {};
    return now ? now->card : std::string();
}

// [SECTION] Steering

BotCommand DefaultBot::Play(const BotView& view, double now) {
    const SeenObject* hero = view.Hero();
    if (!hero) {
        last_ = {};
        return BotCommand::Release();
    }
    // Metres around the hero as the screen shows them: the hero's footprint is one
    // metre square, so its screen extent gives the scale across and up the screen.
    const float mx = std::max(8.0f, hero->extent.width), my = std::max(8.0f, hero->extent.height);
    auto rel = [&](eng::Vector2 p) { return eng::Vector2{(p.x - hero->at.x) / mx, (p.y - hero->at.y) / my}; };

    struct Box {
        float x0, y0, x1, y1;
        bool Contains(eng::Vector2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
    };
    std::vector<std::pair<eng::Vector2, float>> threats;  // position, weight
    std::vector<eng::Vector2> pickups;
    std::vector<Box> obstacles;
    const SeenObject* ground = nullptr;
    float nearest = 1e9f;
    // The nearest enemy in sight beyond the threat radius (a boss before the rest).
    eng::Vector2 far{};
    float farDistance = 1e9f;
    bool farBoss = false;
    bool seenLeft = false, seenRight = false;
    for (const SeenObject& o : view.objects) {
        switch (o.kind) {
            case SeenObject::Kind::Enemy:
            case SeenObject::Kind::Boss: {
                eng::Vector2 q = rel(o.at);
                float d = Length(q);
                const bool boss = o.kind == SeenObject::Kind::Boss;
                if (d > kThreatRadius) {
                    if ((boss && !farBoss) || (boss == farBoss && d < farDistance)) {
                        far = q;
                        farDistance = d;
                        farBoss = boss;
                    }
                    break;
                }
                threats.push_back({q, o.kind == SeenObject::Kind::Boss ? 4.0f : 1.0f});
                nearest = std::min(nearest, d);
                break;
            }
            case SeenObject::Kind::Coin:
            case SeenObject::Kind::Gem:
                if (Length(rel(o.at)) <= kPickupRadius) pickups.push_back(rel(o.at));
                break;
            case SeenObject::Kind::Obstacle: {
                const float w = o.extent.width / mx, h = o.extent.height / my;
                if (w < kSmallObstacle && h < kSmallObstacle) break;
                eng::Vector2 a = rel({o.extent.xMin(), o.extent.yMin()});
                eng::Vector2 b = rel({o.extent.xMax(), o.extent.yMax()});
                obstacles.push_back({a.x - kObstacleMargin, a.y - kObstacleMargin, b.x + kObstacleMargin,
                                     b.y + kObstacleMargin});
                break;
            }
            case SeenObject::Kind::Ground:
                if (!ground || o.extent.width * o.extent.height > ground->extent.width * ground->extent.height)
                    ground = &o;
                break;
            case SeenObject::Kind::Gun: {
                // Which hand holds a gun: seen against the way he walks.
                const eng::Vector2 g = rel(o.at);
                if (Length(last_) > 0.0f && Length(g) > kHandOffset && Length(g) < 1.5f) {
                    const float side = last_.x * g.y - last_.y * g.x;
                    (side > 0.0f ? seenLeft : seenRight) = true;
                }
                break;
            }
            case SeenObject::Kind::Hero: break;
        }
    }
    if (seenLeft || seenRight) {
        gunLeft_ = seenLeft;
        gunRight_ = seenRight;
    }

    // Blocked: the joystick was held but the world did not move under the hero.
    if (ground && now - stuckCheck_ >= kStuckInterval) {
        const eng::Vector2 moved = rel(ground->at);
        const eng::Vector2 before = groundAt_;
        if (Length(last_) > 0.0f && Length({moved.x - before.x, moved.y - before.y}) < kStuckDistance) {
            blocked_ = last_;
            blockedUntil_ = now + 1.0;
        }
        groundAt_ = moved;
        stuckCheck_ = now;
    }
    const eng::Vector2 centre = ground ? rel(ground->at) : eng::Vector2{};
    const float centreDistance = Length(centre);

    // A boss in sight but out of the guns' reach, with nothing near: go towards it (a
    // boss that keeps its distance is won only so). Other enemies come by themselves,
    // and walking into leapers and bombers costs more than it wins.
    const bool approaching = nearest > kCalmRadius && farBoss;
    // Nothing to fight for a while (a boss out of sight, the last enemies of a wave
    // behind a wall): go and look, lane by lane over the whole map.
    if (!threats.empty() || farDistance < 1e9f) lastThreat_ = now;
    const bool searching = now - lastThreat_ > kSearchAfter && ground;
    eng::Vector2 waypoint{};
    if (searching) waypoint = SearchWaypoint({-centre.x, -centre.y}, now);
    else searchStarted_ = false;
    if (nearest > kCalmRadius && pickups.empty() && centreDistance <= kCentreFree && !searching && !approaching) {
        last_ = {};
        return BotCommand::Release();
    }

    float bestScore = -1e30f;
    eng::Vector2 best{};
    for (int i = 0; i < kDirections; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kDirections;
        const eng::Vector2 d{std::cos(a), std::sin(a)};
        const eng::Vector2 p{d.x * kLookAhead, d.y * kLookAhead};
        float score = 0.0f;
        for (const auto& [q, w] : threats) {
            // Too near after the step: the nearer, the worse.
            const float dist = Length({p.x - q.x, p.y - q.y});
            if (dist < kSafeDistance) score -= kCrowding * w * (kSafeDistance - dist) * (kSafeDistance - dist);
            // The hero faces where he walks; a hand's gun covers its side from the
            // front to a little behind. An enemy there is shot, one elsewhere is not,
            // and one close behind hits him unanswered.
            const float away = std::max(0.1f, Length(q));
            const float facing = Dot(d, {q.x / away, q.y / away});
            const float side = d.x * q.y - d.y * q.x;  // > 0: on his left
            // With one gun the hand swings round to anything (its empty partner
            // leaves it the whole circle); with two, each covers its own side.
            const bool oneGun = gunLeft_ != gunRight_;
            const bool covered = oneGun || (facing >= kCoveredCos && facing <= kFrontCos &&
                                            ((side >= 0.0f && gunLeft_) || (side <= 0.0f && gunRight_)));
            if (away < kCloseRange)
                score += w * (covered ? kCloseSide : facing < kCoveredCos ? -kCloseBehind : -kCloseHeadOn);
            else if (away < kGunReach)
                score += (covered ? kCoverGain : -kCoverGain) * w;
        }
        for (const Box& b : obstacles) {
            for (float s : {0.35f, 0.7f, 1.0f}) {
                if (b.Contains({p.x * s, p.y * s})) {
                    score -= 8.0f * (1.4f - s);
                    break;
                }
            }
        }
        for (const eng::Vector2& c : pickups) score += kPickupGain / (1.0f + Length({p.x - c.x, p.y - c.y}));
        // (The search's own route keeps it on the map.)
        if (centreDistance > kCentreFree && !searching)
            score += kCentreGain * Dot(d, {centre.x / centreDistance, centre.y / centreDistance}) *
                     std::min(1.0f, (centreDistance - kCentreFree) / 8.0f);
        if (Length(last_) > 0.0f) score += kKeep * Dot(d, last_);
        // Searching: towards the route's waypoint (where the hero is, from the middle).
        if (searching && Length(waypoint) > 0.01f)
            score += kSearchGain * Dot(d, {waypoint.x / Length(waypoint), waypoint.y / Length(waypoint)});
        if (approaching && farDistance > 0.01f) score += kApproachGain * Dot(d, {far.x / farDistance, far.y / farDistance});
        if (now < blockedUntil_) score -= 3.0f * std::max(0.0f, Dot(d, blocked_));
        if (score > bestScore) {
            bestScore = score;
            best = d;
        }
    }
    last_ = best;
    return BotCommand::Hold(best);
}

eng::Vector2 DefaultBot::SearchWaypoint(eng::Vector2 at, double now) {
    // The route: lanes up and down the screen, left to right and back (a lawnmower
    // over the map as the screen's metres measure it from its middle).
    std::vector<eng::Vector2> route;
    for (float x = -kSearchReach; x <= kSearchReach + 0.01f; x += kLaneSpacing) {
        const bool up = route.size() / 2 % 2 == 0;
        route.push_back({x, up ? -kSearchReach : kSearchReach});
        route.push_back({x, up ? kSearchReach : -kSearchReach});
    }
    auto distanceTo = [&](size_t i) { return Length({route[i].x - at.x, route[i].y - at.y}); };
    if (!searchStarted_) {
        // A new search starts at the waypoint nearest to where the hero stands.
        searchStarted_ = true;
        searchNext_ = 0;
        for (size_t i = 1; i < route.size(); ++i)
            if (distanceTo(i) < distanceTo(searchNext_)) searchNext_ = i;
        waypointSince_ = now;
    }
    if (distanceTo(searchNext_) < kWaypointReached || now - waypointSince_ > kWaypointGiveUp) {
        searchNext_ = (searchNext_ + 1) % route.size();
        waypointSince_ = now;
    }
    return {route[searchNext_].x - at.x, route[searchNext_].y - at.y};
}

std::unique_ptr<Bot> MakeBot(std::string_view name) {
    if (name == "default") return std::make_unique<DefaultBot>();
    if (name == "idle") return std::make_unique<IdleBot>();
    return nullptr;
}

std::vector<std::string> BotNames() { return {"default", "idle"}; }

}  // namespace sim
