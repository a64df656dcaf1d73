// Pickups, chests, debris, pooled effects' return, explosive items and the random
// decoration, in a running run with real physics and the real pool.
#include <gtest/gtest.h>

#include <cmath>

#include "enemies/chest.h"
#include "enemies/collectible.h"
#include "enemies/destroyed_objects.h"
#include "enemies/destroyer.h"
#include "enemies/explosive_items.h"
#include "enemies/select_random_child.h"
#include "platform/core/random.h"
#include "platform/physics/sphere_collider.h"
#include "platform/presentation/clip_animation.h"
#include "enemy_world.h"

namespace {

using eng::Vector3;
using testing_support::EnemyWorldTest;

// Each test works on a fresh instance, so its content, run and pool start out the same. The tests
// move time on with Seconds() or Frame() and hold the objects they expect to vanish through
// eng::WeakRef, which turns false once the object is gone; a plain reference would dangle there.
class PickupsTest : public EnemyWorldTest {
protected:
    // All kinds go into content before Register() and StartRun(), because the tests later look
    // them up by id through T(id) or Place<Chest>(id). A new kind belongs above those two calls.
    PickupsTest() {
        for (auto [id, type, value] : {std::tuple{"gem", ItemType::Gem, 2}, std::tuple{"shield", ItemType::Shield, 1},
                                       std::tuple{"medkit", ItemType::Health, 20}}) {
            PickupKind k;
            k.id = id;
            k.type = type;
            k.value = value;
            content.pickups.push_back(k);
        }
        DebrisKind planks;
        planks.id = "planks";
        planks.pieces = 3;
        content.debris.push_back(planks);
        EnemyKind crate = Walker("crate");
        crate.behaviour = EnemyBehaviour::Chest;
        crate.health = 20.0f;
        // The second number is a weight, not a percentage: coin 1 and gem 3 give a gem in 3 / (1 +
        // 3) = 0.75 of the breaks, the share ChestsDropByWeightCountNoKillAndLeaveDebris measures.
        crate.items = {{"coin", 1.0f}, {"gem", 3.0f}};
        crate.debris = "planks";
        content.chests.push_back(crate);
        // A copy of the finished crate, so it keeps the 20 health and the planks debris; only the
        // id and the emptied item table differ.
        EnemyKind empty = crate;
        empty.id = "empty_crate";
        empty.items.clear();
        content.chests.push_back(empty);
        ProjectileKind rock;
        rock.id = "rock";
        // One hit of 12 takes the hero from 100 to 88, the figure the explosive item test expects.
        // Its extra hero colliders must stay within these 3 units.
        rock.explosionRadius = 3.0f;
        rock.damage = 12;
        content.projectiles.push_back(rock);
        Register();
        StartRun();
    }

    // Puts a pickup into the world without collecting it, so its life starts counting here.
    // Gravity is off to keep it where it was placed, which the distance checks rely on.
    Collectible& Drop(const std::string& id, Vector3 at) {
        eng::Object& o = E().Instantiate(T(id), at, eng::Quaternion::identity());
        o.GetComponent<eng::Rigidbody>()->SetUseGravity(false);  // no floor in this world
        return *o.GetComponent<Collectible>();
    }

    // Chests measure the playing area from the object with this tag, so a test that needs a chest
    // to stand or break by its place calls this before placing one.
    eng::Object& Zone(Vector3 at = {}) {
        eng::Object& z = E().CreateObject("Zone");
        z.SetTag("Zone");
        z.transform().SetPosition(at);
        return z;
    }
};

// The waits add up to 1.9, 2.1, 3.9, 4.1, 5.95 and 6.15 s, so each check falls just before or just
// after its limit. Changing one wait shifts all the later ones.
TEST_F(PickupsTest, AnUntouchedPickupRestsAtTwoSecondsWarnsAtFourAndIsGoneAtSix) {
    Collectible& c = Drop("coin", {30, 0, 0});
    eng::WeakRef<eng::Object> coin = &c.gameObject();
    auto* blink = coin->GetComponent<eng::ClipAnimation>();
    Seconds(1.9);
    EXPECT_NE(coin->GetComponent<eng::Rigidbody>(), nullptr);
    Seconds(0.2);
    EXPECT_EQ(coin->GetComponent<eng::Rigidbody>(), nullptr) << "stops tumbling at 2 s";
    Seconds(1.8);
    EXPECT_EQ(blink->playCount("Blink"), 0);
    Seconds(0.2);
    EXPECT_EQ(blink->playCount("Blink"), 1) << "warns at 4 s";
    Seconds(1.85);
    ASSERT_TRUE(coin);
    Seconds(0.2);
    EXPECT_FALSE(coin) << "gone at 6 s";
    EXPECT_EQ(run->Coins, 0);
}

TEST_F(PickupsTest, ACollectedPickupFliesFasterAndFasterAndIsCreditedOnce) {
    OpenEvents();
    Collectible& c = Drop("coin", {0, 1, 10});
    eng::WeakRef<eng::Object> coin = &c.gameObject();
    c.Collected(*hero);
    Seconds(0.5);
    // 9 units/s rising by 5 each second: about 9 × 0.5 + 5 × 0.5² / 2 = 5.1 units.
    ASSERT_TRUE(coin);
    EXPECT_NEAR(10.0f - coin->transform().position().z, 5.1f, 0.1f);
    EXPECT_NEAR(c.speed, 11.5f, 0.05f);
    // Ten units at 9 units/s, rising by 5 each second, take about 0.9 s, so 1.5 s in total leaves
    // time to arrive and be credited.
    Seconds(1.0);
    EXPECT_FALSE(coin);
    EXPECT_EQ(run->Coins, 1 * run->CoinMultiplier) << "one pickup of value 1";
    EXPECT_EQ(CountEvents(R"("event":"pickup_collected")"), 1);
    EXPECT_EQ(CountEvents(R"("type":"Coin","value":1)"), 1);
}

TEST_F(PickupsTest, EachTypeGoesToItsOwnPartOfTheRun) {
    // The maximum of 30 makes one shield segment 30 / 3 = 10. HP is lowered to 50 so that the
    // medkit's 20 has room to show: 50 + 20 = 70.
    run->MaxShield.finalValue = 30.0f;
    run->HP = 50.0f;
    for (const char* id : {"gem", "shield", "medkit"}) Drop(id, {0, 1, 2}).Collected(*hero);
    Seconds(1.0);
    EXPECT_EQ(run->LootGems, 2);
    EXPECT_FLOAT_EQ(run->Shield, 10.0f) << "one segment of three";
    EXPECT_FLOAT_EQ(run->HP, 70.0f);
    EXPECT_EQ(run->Coins, 0);
}

TEST_F(PickupsTest, APickupStillFlyingAtSixSecondsIsLost) {
    Collectible& c = Drop("coin", {0, 1, 200});
    eng::WeakRef<eng::Object> coin = &c.gameObject();
    // Collected at 5 s, the coin has one second left and covers about 9 + 2.5 = 11.5 of its 200
    // units. Being collected does not extend its life, and the credit comes only on arrival.
    Seconds(5.0);
    c.Collected(*hero);
    Seconds(1.2);
    EXPECT_FALSE(coin);
    EXPECT_EQ(run->Coins, 0);
}

TEST_F(PickupsTest, ChestsDropByWeightCountNoKillAndLeaveDebris) {
    OpenEvents();
    Zone();
    int coins = 0, gems = 0;
    const int breaks = 400;
    for (int i = 0; i < breaks; ++i) {
        Chest& chest = Place<Chest>("crate", {3, 0, 0});
        // The first hit leaves 15 of the 20 health and the second breaks the chest. Two hits per
        // chest also show that a hit alone drops nothing, since the total must equal the number of
        // breaks.
        chest.TakeDamage(5.0f);
        chest.TakeDamage(50.0f);
        // Gems carry the "Coin" tag as well, so the component's Type has to tell the two apart.
        for (eng::Object* o : E().FindGameObjectsWithTag("Coin")) {
            // Objects already destroyed can still be found until they are really removed. Without
            // this skip an item could be counted again for a later chest.
            if (o->isPendingRemoval() || !o->activeSelf()) continue;
            (o->GetComponent<Collectible>()->Type == ItemType::Coin ? coins : gems) += 1;
            E().Destroy(*o);
        }
        Frame();
    }
    EXPECT_EQ(coins + gems, breaks) << "one item per chest";
    // Over 400 breaks the standard deviation of the share is about 0.022, so 0.06 allows nearly
    // three of them. Fewer breaks would need a wider margin.
    EXPECT_NEAR(gems / double(breaks), 0.75, 0.06);
    EXPECT_EQ(run->TotalKills, 0);
    EXPECT_EQ(CountEvents(R"("event":"chest_broken")"), breaks);
    EXPECT_EQ(CountEvents(R"("event":"enemy_killed")"), 0);
    EXPECT_FALSE(E().FindObjectsOfType<DestroyedObjects>().empty());
}

TEST_F(PickupsTest, AChestWithAnEmptyTableBreaksWithoutADrop) {
    Zone();
    Chest& chest = Place<Chest>("empty_crate", {3, 0, 0});
    chest.TakeDamage(100.0f);
    // A broken chest is switched off, not destroyed at once, which is why the reference can still
    // be read here.
    EXPECT_FALSE(chest.gameObject().activeSelf());
    EXPECT_EQ(CountNamed("coin") + CountNamed("gem"), 0);
    EXPECT_EQ(E().FindObjectsOfType<DestroyedObjects>().size(), 1u);
}

TEST_F(PickupsTest, AChestPlacedOutsideThePlayingAreaBreaksAtOnce) {
    Zone({5, 0, 5});
    // The zone stands away from the origin to show that distance is measured from it: this chest
    // is 36 units from the origin but 31 from the zone, and stays. The limit lies between 31 and
    // 33.
    Chest& inside = Place<Chest>("crate", {5 + 31.0f, 0, 5});
    EXPECT_TRUE(inside.gameObject().activeSelf());
    Chest& outside = Place<Chest>("crate", {5 + 33.0f, 0, 5});
    EXPECT_FALSE(outside.gameObject().activeSelf()) << "broken in the call that placed it";
    EXPECT_EQ(CountNamed("coin") + CountNamed("gem"), 1) << "its item drops where it stood";
}

TEST_F(PickupsTest, WithoutAZoneChestsReportItOnceAndStillBreak) {
    // Both chests stand far beyond the limit used with a zone, yet stay whole: without a zone
    // there is no area to be outside of. Two are placed so that a message per chest would be
    // noticed.
    Chest& a = Place<Chest>("crate", {100, 0, 0});
    Chest& b = Place<Chest>("crate", {-100, 0, 0});
    EXPECT_EQ(log.Count("no object tagged \"Zone\""), 1);
    EXPECT_TRUE(a.gameObject().activeSelf());
    b.TakeDamage(100.0f);
    EXPECT_FALSE(b.gameObject().activeSelf());
    EXPECT_EQ(CountNamed("coin") + CountNamed("gem"), 1);
}

TEST_F(PickupsTest, DebrisFreezesAtTwoSecondsSinksAndIsGoneAtFour) {
    eng::Object& debris = E().Instantiate(T("planks"), {0, 5, 0}, eng::Quaternion::identity());
    eng::WeakRef<eng::Object> ref = &debris;
    eng::Object& piece = debris.transform().GetChild(0).gameObject();
    Seconds(1.9);
    EXPECT_NE(piece.GetComponent<eng::Rigidbody>(), nullptr);
    Seconds(0.2);
    EXPECT_EQ(piece.GetComponent<eng::Rigidbody>(), nullptr);
    EXPECT_EQ(piece.GetComponent<eng::Collider>(), nullptr);
    // Read at 2.1 s, when the debris has already frozen, so that tumbling plays no part in the
    // measured sinking. The last wait then ends at 4.05 s, just past the limit.
    const float frozenAt = debris.transform().position().y;
    Seconds(1.0);
    EXPECT_NEAR(frozenAt - debris.transform().position().y, 0.09f, 0.02f) << "0.1 units/s after 0.1 s";
    Seconds(0.95);
    EXPECT_FALSE(ref);
}

TEST_F(PickupsTest, AnEffectGoesBackToThePoolItsTimeAfterEachOuting) {
    eng::Object& fx = pool->GetPoolObject("Hit", {}, eng::Quaternion::identity());
    Seconds(0.3);
    pool->Pool(fx);
    // The pool must hand back the very same object, otherwise the checks below would say nothing
    // about a timer left from the first outing.
    ASSERT_EQ(&pool->GetPoolObject("Hit", {}, eng::Quaternion::identity()), &fx);
    // The second outing is 0.35 s old here, but 0.65 s have passed since the first began. A return
    // still pending from the first would have switched the effect off by now; the second ends
    // before 0.55 s.
    Seconds(0.35);
    EXPECT_TRUE(fx.activeSelf()) << "the first outing's return does not cut the second short";
    Seconds(0.2);
    EXPECT_FALSE(fx.activeSelf());
}

TEST_F(PickupsTest, AnExplosiveItemHurtsTheHeroOnceWhenItIsWhatItTouched) {
    // Two more colliders of the hero in the blast radius.
    for (float z : {0.5f, -0.5f}) {
        // Damage dealt per collider would take 12 for each of these parts on top of the hero's own
        // hit, so HP would fall well below 88.
        eng::Object& part = E().CreateObject("HeroPart", hero);
        part.transform().SetLocalPosition({0, 1, z});
        part.SetTag("Player");
        part.AddComponent<eng::SphereCollider>().SetRadius(0.2f);
    }
    eng::Object& rock = E().Instantiate(T("rock"), {0, 4, 0}, eng::Quaternion::identity());
    eng::WeakRef<eng::Object> ref = &rock;
    Seconds(1.5);
    EXPECT_FALSE(ref) << "gone at its contact";
    EXPECT_FLOAT_EQ(run->HP, 88.0f) << "damaged once";
    EXPECT_EQ(pool->Pooled().size(), 1u) << "one blast effect";

    // Touching something else: the effect, no damage.
    Wall({10, -1, 0}, {4, 1, 4});
    eng::Object& other = E().Instantiate(T("rock"), {10, 2, 0}, eng::Quaternion::identity());
    eng::WeakRef<eng::Object> otherRef = &other;
    Seconds(1.5);
    EXPECT_FALSE(otherRef);
    EXPECT_FLOAT_EQ(run->HP, 88.0f);
}

TEST_F(PickupsTest, ADecorationKeepsOneRandomChild) {
    std::vector<int> kept(4, 0);
    // The chance that a given child is never kept in 40 rounds is 0.75^40, about 1 in 100,000, so
    // the check on kept practically never fails by bad luck.
    for (int round = 0; round < 40; ++round) {
        eng::Object& deco = E().CreateObject("Deco");
        for (int i = 0; i < 4; ++i) E().CreateObject("Variant" + std::to_string(i), &deco);
        deco.AddComponent<selectRandomChild>();
        Frames(2);
        ASSERT_EQ(deco.transform().childCount(), 1);
        // The last character of the name gives the index: "Variant2" ends in '2', and '2' - '0' is
        // 2. This works for single digits only.
        ++kept[static_cast<size_t>(deco.transform().GetChild(0).gameObject().name().back() - '0')];
        E().Destroy(deco);
    }
    for (int n : kept) EXPECT_GT(n, 0) << "each child is kept some of the time";
    E().CreateObject("Bare").AddComponent<selectRandomChild>();
    Frame();
    EXPECT_EQ(log.Count("No children to select or destroy."), 1);
}

}  // namespace
