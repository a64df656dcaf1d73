// Every upgradable value of the run, in the real level scene with the game's own
// upgrades and cards (data/upgrades.json, data/cards.json): with nothing bought and
// with every level of every permanent upgrade and card that names it, the behaviour
// it stands for changes the way its name says: hits, regeneration, shield, pickups,
// damage, fire rate, critical hits, walking, the boost and the bullets' reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "enemies/collectible.h"
#include "enemies/enemy.h"
#include "enemies/object_pool.h"
#include "platform/core/template_registry.h"
#include "platform/physics/rigidbody.h"
#include "player/bullet.h"
#include "player/joystick.h"
#include "player/player_controller.h"
#include "run/level_scene_fixture.h"
#include "run/run_tuning.h"
#include "upgrades/card_manager.h"
#include "upgrades/upgrade_manager.h"

namespace {

using eng::Vector3;

class EveryUpgradeTest : public testing_support::LevelSceneTest {
public:
    EveryUpgradeTest() { UpgradeManager::Create(E()); }

    // A fresh level scene whose run has nothing bought (top false) or every level of
    // every permanent upgrade and card with an effect on `value` (top true; after a
    // run without, which tells the value's area). Returns how many upgrades and cards
    // reach it.
    int Play(const std::string& value, bool top) {
        int sources = 0;
        for (UpgradeRegister& r : UpgradeManager::Instance()->Upgrades) {
            r.currentLevel = 0;
            if (top && Names(r.Data.Levels, area_)) {
                r.currentLevel = static_cast<int>(r.Data.Levels.size());
                ++sources;
            }
        }
        Launch({{600, 1000.0f}, {0, 0.0f}});  // a long wave, then the boss wave
        const auto at = std::find(RunTuning::kValueNames.begin(), RunTuning::kValueNames.end(), value);
        EXPECT_NE(at, RunTuning::kValueNames.end()) << value << " is no upgradable value of the run";
        if (at == RunTuning::kValueNames.end()) return 0;
        const EffectArea area =
            run->GetUpgradableValues().at(static_cast<size_t>(at - RunTuning::kValueNames.begin())).get().DataType;
        EXPECT_TRUE(!top || area == area_) << "top before bottom";
        area_ = area;
        if (top) {
            CardManager* cards = E().FindObjectOfType<CardManager>();
            for (auto& entry : cards->cardRegistry)
                if (Names(entry->card.upgradeLevels, area)) {
                    while (!entry->GetIsFullyUpgraded()) entry->Upgrade();
                    ++sources;
                }
            cards->CalculateUpgrades();
        }
        hero = PlayerController::Instance();
        Frame();
        return sources;
    }

    // [SECTION] What each value changes, measured in play
    float HitPointsAfterAFullHeal() {
        run->SetHp(1e6f);
        return run->HP;
    }
    float HitPointsRegainedInThreeSeconds() {
        run->SetShield(0.0f);
        run->ChangeHp(-60.0f);
        const float before = run->HP;
        Seconds(3.0);
        return run->HP - before;
    }
    float HitPointsLostToAHitOf20() {
        run->SetShield(0.0f);
        const float before = run->HP;
        run->TakeDamage(20.0f);
        return before - run->HP;
    }
    float ShieldAfterAFullRecharge() {
        run->SetShield(1e6f);
        return run->Shield;
    }
    float ShieldTakenByAHitOf50() {
        run->SetShield(1e6f);
        const float before = run->Shield;
        run->TakeDamage(50.0f);
        return before - run->Shield;
    }
    float ShieldRegainedInOneSecond() {
        run->Shield = 1.0f;  // low in the first segment: nothing tops out meanwhile
        run->IsShieldRecovered = false;
        run->IsShieldReadyForRegain = true;
        Seconds(1.0);
        return run->Shield - 1.0f;
    }
    // From the moment a segment tops out until the shield, hit below it, climbs again.
    float SecondsBeforeTheShieldRegainsAgain() {
        const float segment = run->ShieldSegmentSize();
        run->Shield = segment - 1e-4f;
        run->IsShieldRecovered = false;
        run->IsShieldReadyForRegain = true;
        Frame();  // the segment tops out: the wait starts
        run->Shield = segment * 0.5f;
        float waited = 0.0f;
        while (run->Shield <= segment * 0.5f && waited < 20.0f) {
            Frame();
            waited += kFrame;
        }
        return waited;
    }
    // Coins lying round the hero, 1 to 8 units out: the farthest that flies to him.
    float FarthestCoinThatFlies() {
        const Vector3 at = hero->transform().position();
        std::vector<std::pair<float, eng::WeakRef<Collectible>>> coins;
        for (int i = 0; i < 15; ++i) {
            const float d = 1.0f + 0.5f * static_cast<float>(i);
            const float a = 0.7f * static_cast<float>(i);
            eng::Object& coin = E().Instantiate(eng::TemplateRegistry::Global().Get("coin"),
                                                at + Vector3{d * std::cos(a), 0.3f, d * std::sin(a)},
                                                eng::Quaternion::identity());
            coin.GetComponent<eng::Rigidbody>()->SetUseGravity(false);  // no floor without a map
            coins.emplace_back(d, coin.GetComponent<Collectible>());
        }
        Seconds(0.2);
        float farthest = 0.0f;
        for (auto& [d, c] : coins)
            if (!c || c->isCollected) farthest = std::max(farthest, d);  // gone: it arrived
        return farthest;
    }
    float MeanDamageOfAHit() { return MeanHitDamage(false, 4.0); }
    float MeanDamageOfACriticalHit() {
        run->CritChance.finalValue = 100.0f;  // every hit, so there are some to measure
        return MeanHitDamage(true, 3.0);
    }
    float ShareOfCriticalHits() {
        const auto hits = HitsOnAStandingWalker(12.0);
        float critical = 0.0f;
        for (const auto& h : hits) critical += h["critical"].get<bool>() ? 1.0f : 0.0f;
        return hits.empty() ? 0.0f : critical / static_cast<float>(hits.size());
    }
    float VolleysInFourSeconds() {
        StandingWalker(3.0f);
        Seconds(1.5);  // the arm comes up, the first volleys go
        const size_t before = Events("shot_fired").size();
        Seconds(4.0);
        return static_cast<float>(Events("shot_fired").size() - before);
    }
    float DistanceWalkedInTwoSeconds() {
        const Vector3 from = hero->transform().position();
        Stick()->SetExternalValue({1, 0});
        Seconds(2.0);
        return Vector3::Distance(hero->transform().position(), from);
    }
    float DistanceWalkedInOneSecondOfBoost() {
        Stick()->SetExternalValue({1, 0});
        Seconds(1.0);  // up to walking speed first
        run->IsBoostSpeedRecharged = true;
        run->EnableBoostSpeed();
        const Vector3 from = hero->transform().position();
        Seconds(1.0);
        return Vector3::Distance(hero->transform().position(), from);
    }
    // Seconds the hero goes faster than his walking speed after a boost.
    float SecondsTheBoostLasts() {
        run->IsBoostSpeedRecharged = true;
        run->EnableBoostSpeed();
        float lasted = 0.0f;
        do {
            Frame();
            lasted += kFrame;
        } while (hero->FinalSpeed > run->Speed.Get() && lasted < 30.0f);
        return lasted;
    }
    // From the end of a boost until the button takes another.
    float SecondsFromTheBoostsEndToTheNext() {
        run->IsBoostSpeedRecharged = true;
        run->EnableBoostSpeed();
        EXPECT_TRUE(WaitFor([&] { return hero->FinalSpeed > run->Speed.Get(); }));
        EXPECT_TRUE(WaitFor([&] { return hero->FinalSpeed <= run->Speed.Get(); }));
        float waited = 0.0f;
        while (waited < 60.0f) {
            run->EnableBoostSpeed();
            if (run->IsBoostSpeedEnabled) break;
            Frame();
            waited += kFrame;
        }
        return waited;
    }
    // The first volley at a walker that then leaves: how far from the hero the
    // bullets get before they go back to the pool.
    float FarthestABulletFlies() {
        eng::Object& walker = StandingWalker(3.0f);
        const size_t shots = Events("shot_fired").size();
        EXPECT_TRUE(Until([&] { return Events("shot_fired").size() > shots; }, 5.0));
        ObjectPool::Instance()->Pool(walker);
        const Vector3 at = hero->transform().position();
        float farthest = 0.0f;
        for (int frame = 0; frame < 120; ++frame) {
            for (const PoolObject& p : ObjectPool::Instance()->Pooled())
                if (p.isAllocated && p.Object && p.Object->GetComponent<Bullet>()) {
                    const Vector3 d = p.Object->transform().position() - at;
                    farthest = std::max(farthest, std::sqrt(d.x * d.x + d.z * d.z));
                }
            Frame();
        }
        return farthest;
    }

private:
    template <typename Levels>
    static bool Names(const Levels& levels, EffectArea area) {
        for (const UpgradeLevel& l : levels)
            for (const Effect& e : l.effects)
                if (e.effectArea == area) return true;
        return false;
    }
    Joystick* Stick() { return E().FindObjectOfType<Joystick>(); }
    // A walker of the game's own kind that stands 3 units in front of the hero and
    // outlasts the count.
    eng::Object& StandingWalker(float distance) {
        eng::Transform& model = hero->characterTransform->transform();
        eng::Object& walker = ObjectPool::Instance()->GetPoolObject(
            "walker", model.position() + model.forward() * distance, eng::Quaternion::identity());
        Enemy* e = walker.GetComponent<Enemy>();
        e->health = 1e9f;
        e->followPlayer = false;
        return walker;
    }
    std::vector<nlohmann::json> HitsOnAStandingWalker(double seconds) {
        StandingWalker(3.0f);
        const size_t before = Events("bullet_hit").size();
        Seconds(seconds);
        std::vector<nlohmann::json> hits = Events("bullet_hit");
        hits.erase(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(before));
        return hits;
    }
    float MeanHitDamage(bool critical, double seconds) {
        float sum = 0.0f;
        int n = 0;
        for (const auto& h : HitsOnAStandingWalker(seconds))
            if (h["critical"].get<bool>() == critical) {
                sum += h["damage"].get<float>();
                ++n;
            }
        EXPECT_GT(n, 3) << "too few hits to measure";
        return n ? sum / static_cast<float>(n) : 0.0f;
    }
    // Waits (up to 30 s) inside a measure that returns a number.
    bool WaitFor(const std::function<bool()>& done) { return Until(done, 30.0); }

    EffectArea area_ = EffectArea::None;

public:
    PlayerController* hero = nullptr;
};

struct UpgradeCase {
    const char* value;  // the run's field
    float (EveryUpgradeTest::*measure)();
    int way;  // +1: the top level gives more of the measure, -1: less
};

class EveryUpgradeCaseTest : public EveryUpgradeTest, public testing::WithParamInterface<UpgradeCase> {};

// At least a tenth more (or less) than with nothing bought: a value that changes a
// number nobody reads, or changes it by nothing, fails here.
TEST_P(EveryUpgradeCaseTest, ItsTopLevelChangesWhatItNames) {
    const UpgradeCase& c = GetParam();
    ASSERT_EQ(Play(c.value, false), 0);
    const float bottom = (this->*c.measure)();
    const int sources = Play(c.value, true);
    ASSERT_GT(sources, 0) << "no permanent upgrade or card reaches " << c.value;
    const float top = (this->*c.measure)();
    const float margin = 0.1f * std::fabs(bottom);
    if (c.way > 0)
        EXPECT_GT(top, bottom + margin) << c.value << ": " << bottom << " with nothing bought, " << top << " at the top";
    else
        EXPECT_LT(top, bottom - margin) << c.value << ": " << bottom << " with nothing bought, " << top << " at the top";
}

const UpgradeCase kCases[] = {
    {"MaxHP", &EveryUpgradeTest::HitPointsAfterAFullHeal, +1},
    {"HPRestore", &EveryUpgradeTest::HitPointsRegainedInThreeSeconds, +1},
    {"Armor", &EveryUpgradeTest::HitPointsLostToAHitOf20, -1},
    {"MaxShield", &EveryUpgradeTest::ShieldAfterAFullRecharge, +1},
    {"MaxShieldProtectionAtOnce", &EveryUpgradeTest::ShieldTakenByAHitOf50, +1},
    {"ShieldRegainFactor", &EveryUpgradeTest::ShieldRegainedInOneSecond, +1},
    {"ShieldRegainDelay", &EveryUpgradeTest::SecondsBeforeTheShieldRegainsAgain, -1},
    {"PickupRange", &EveryUpgradeTest::FarthestCoinThatFlies, +1},
    {"Damage", &EveryUpgradeTest::MeanDamageOfAHit, +1},
    {"AttackSpeed", &EveryUpgradeTest::VolleysInFourSeconds, +1},
    {"CritDamage", &EveryUpgradeTest::MeanDamageOfACriticalHit, +1},
    {"CritChance", &EveryUpgradeTest::ShareOfCriticalHits, +1},
    {"Speed", &EveryUpgradeTest::DistanceWalkedInTwoSeconds, +1},
    {"BoostSpeedAmount", &EveryUpgradeTest::DistanceWalkedInOneSecondOfBoost, +1},
    {"BoostSpeedTime", &EveryUpgradeTest::SecondsTheBoostLasts, +1},
    {"BoostSpeedRechargeTime", &EveryUpgradeTest::SecondsFromTheBoostsEndToTheNext, -1},
    {"Range", &EveryUpgradeTest::FarthestABulletFlies, +1},
};

INSTANTIATE_TEST_SUITE_P(Values, EveryUpgradeCaseTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<UpgradeCase>& i) { return std::string(i.param.value); });

// The table above is the run's whole list: a value added to the run gets a case.
TEST(EveryUpgradeTableTest, CoversEveryUpgradableValueOfTheRun) {
    std::set<std::string> cased;
    for (const UpgradeCase& c : kCases) cased.insert(c.value);
    EXPECT_EQ(cased, std::set<std::string>(RunTuning::kValueNames.begin(), RunTuning::kValueNames.end()));
}

}  // namespace
