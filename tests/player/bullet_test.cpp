#include "player/bullet.h"

#include <gtest/gtest.h>

#include "platform/physics/box_collider.h"
#include "player_fixture.h"
#include "run/game_event_log.h"
#include "run/game_layers.h"

using eng::Vector3;

namespace {

class BulletTest : public player_testing::PlayerTest {
protected:
    // A bullet of `id` fired from `from` along +z.
    Bullet& Fire(Vector3 from, float range = 20.0f, float speed = 20.0f, float damage = 10.0f,
                 const std::string& id = "Shot") {
        eng::Object& o = pool->GetPoolObject(id, from, eng::Quaternion::identity());
        Bullet& b = *o.GetComponent<Bullet>();
        b.Fire(from, range, speed, damage);
        return b;
    }
    static bool Parked(const Bullet& b) { return !b.gameObject().activeSelf(); }
};

TEST_F(BulletTest, OutOfRangeItReturnsToThePoolWithoutAnEffect) {
    Bullet& b = Fire({0, 1, 0}, 10.0f, 20.0f);
    Seconds(0.45);
    EXPECT_FALSE(Parked(b));
    Seconds(0.1);
    EXPECT_TRUE(Parked(b));
    EXPECT_EQ(Shown("Spark") + Shown("Blood"), 0);
}

TEST_F(BulletTest, AnEnemyHitShowsBloodAndDamagesItOnce) {
    eng::Object& enemy = SpawnEnemy({0, 1, 3});
    Bullet& b = Fire({0, 1, 0});
    b.critical = true;
    auto log = std::make_shared<std::ostringstream>();
    GameEventLog::OpenStream(log);
    Seconds(0.5);
    GameEventLog::Close();
    EXPECT_TRUE(Parked(b));
    EXPECT_FLOAT_EQ(EnemyOf(enemy).health, 90.0f);
    EXPECT_EQ(Shown("Blood"), 1);
    EXPECT_EQ(Shown("Spark"), 0);
    EXPECT_NE(log->str().find("\"event\":\"bullet_hit\""), std::string::npos) << log->str();
    EXPECT_NE(log->str().find("\"critical\":true"), std::string::npos) << log->str();
}

TEST_F(BulletTest, AChestHitShowsThePlainEffectAndDamagesItOnce) {
    eng::Object& chest = SpawnEnemy({0, 1, 3}, "Chest");
    Fire({0, 1, 0});
    Seconds(0.5);
    EXPECT_FLOAT_EQ(EnemyOf(chest).health, 20.0f);
    EXPECT_EQ(Shown("Spark"), 1);
    EXPECT_EQ(Shown("Blood"), 0);
}

TEST_F(BulletTest, AWallStopsItWithThePlainEffect) {
    eng::Object& wall = E().CreateObject("Wall");
    wall.SetLayer(GameLayer::Obstacle);
    wall.transform().SetPosition({0, 1, 4});
    wall.AddComponent<eng::BoxCollider>().SetSize({4, 4, 0.2f});
    eng::Object& behind = SpawnEnemy({0, 1, 6});
    Bullet& b = Fire({0, 1, 0});
    Seconds(0.5);
    EXPECT_TRUE(Parked(b));
    EXPECT_EQ(Shown("Spark"), 1);
    EXPECT_FLOAT_EQ(EnemyOf(behind).health, 100.0f);
}

TEST_F(BulletTest, AFastBulletOrALongFrameDoesNotStepOverAThinTarget) {
    eng::Object& wall = E().CreateObject("Plate");
    wall.transform().SetPosition({0, 1, 5});
    wall.AddComponent<eng::BoxCollider>().SetSize({2, 2, 0.05f});
    // 120 units per second: two units per frame, four times the look-ahead.
    Bullet& b = Fire({0, 1, 0}, 50.0f, 120.0f);
    Frames(10);
    EXPECT_TRUE(Parked(b));
    EXPECT_EQ(Shown("Spark"), 1);
    // A landing inside the target is a hit too.
    eng::Object& enemy = SpawnEnemy({0, 1, 10});
    Bullet& c = Fire({0, 1, 7.2f}, 50.0f, 170.0f);  // the first frame ends inside the enemy
    Frame();
    EXPECT_TRUE(Parked(c));
    EXPECT_FLOAT_EQ(EnemyOf(enemy).health, 90.0f);
}

TEST_F(BulletTest, APiercingShotPassesThroughItsCountOfEnemiesEachOnceAndStopsAtTheNext) {
    eng::Object& first = SpawnEnemy({0, 1, 3});
    eng::Object& second = SpawnEnemy({0, 1, 6});
    eng::Object& third = SpawnEnemy({0, 1, 9});
    eng::Object& fourth = SpawnEnemy({0, 1, 12});
    Bullet& b = Fire({0, 1, 0});
    b.pierce = 2;
    b.Fire({0, 1, 0}, 20.0f, 20.0f, 10.0f);  // the count is taken when the flight starts
    Seconds(1.0);
    EXPECT_TRUE(Parked(b));
    EXPECT_FLOAT_EQ(EnemyOf(first).health, 90.0f);
    EXPECT_FLOAT_EQ(EnemyOf(second).health, 90.0f);
    EXPECT_FLOAT_EQ(EnemyOf(third).health, 90.0f) << "stopped by the third";
    EXPECT_FLOAT_EQ(EnemyOf(fourth).health, 100.0f);
    EXPECT_EQ(Shown("Blood"), 3);
}

TEST_F(BulletTest, AnExplosionDamagesEveryEnemyInItsRadiusOnceIncludingOnesTheRayMissed) {
    eng::Object& hit = SpawnEnemy({0, 1, 3});
    eng::Object& beside = SpawnEnemy({1.2f, 1, 3.5f});
    eng::Object& far = SpawnEnemy({0, 1, 7});
    // An enemy with a second collider inside the blast still takes one hit.
    eng::Object& extra = E().CreateObject("ExtraCollider", &beside);
    extra.SetLayer(GameLayer::Enemy);
    extra.AddComponent<eng::SphereCollider>().SetRadius(0.3f);
    Fire({0, 1, 0}, 20.0f, 20.0f, 25.0f, "Boom");
    Seconds(0.5);
    EXPECT_FLOAT_EQ(EnemyOf(hit).health, 75.0f);
    EXPECT_FLOAT_EQ(EnemyOf(beside).health, 75.0f);
    EXPECT_FLOAT_EQ(EnemyOf(far).health, 100.0f);
    EXPECT_EQ(Shown("Blast"), 1);
}

TEST_F(BulletTest, AnExplosionNeverHitsAnEnemyItAlreadyKilledAndParked) {
    // Two enemies of 30 health, hit by a 40 blast: each dies once, and the one that
    // comes out of the pool again meanwhile is not hit by the same blast.
    eng::Object& a = SpawnEnemy({0, 1, 3}, "Chest");
    eng::Object& b = SpawnEnemy({0.8f, 1, 3.2f}, "Chest");
    (void)b;
    int kills = 0;
    auto log = std::make_shared<std::ostringstream>();
    GameEventLog::OpenStream(log);
    Fire({0, 1, 0}, 20.0f, 20.0f, 40.0f, "Boom");
    Seconds(0.5);
    GameEventLog::Close();
    for (size_t p = log->str().find("enemy_killed"); p != std::string::npos; p = log->str().find("enemy_killed", p + 1))
        ++kills;
    EXPECT_EQ(kills, 2);
    EXPECT_FALSE(a.activeSelf());
    EXPECT_FLOAT_EQ(EnemyOf(a).health, 30.0f);  // back to its start health, untouched since
}

TEST_F(BulletTest, TheTrailIsLeftBehindToFadeAndNoneIsOrphanedByAnEarlyHit) {
    SpawnEnemy({0, 1, 1.5f});
    Bullet& b = Fire({0, 1, 0});
    // The hit comes before the 0.2 s trail of this flight is due.
    Seconds(0.1);
    ASSERT_TRUE(Parked(b));
    Seconds(0.5);
    // The trail made at creation was let go; none was made on the parked bullet.
    int trailsUnder = 0;
    for (eng::Transform* c : b.transform().children()) trailsUnder += c->gameObject().GetComponent<eng::Trail>() != nullptr;
    EXPECT_EQ(trailsUnder, 0);
    EXPECT_FALSE(b.currentTrail);
    // A full flight: its trail is made 0.2 s in, then released and gone 1 s later.
    Bullet& c = Fire({5, 1, 0}, 8.0f, 20.0f);
    Seconds(0.25);
    ASSERT_TRUE(c.currentTrail);
    eng::WeakRef<eng::Object> trail = c.currentTrail;
    EXPECT_EQ(trail->transform().parent(), &c.transform());
    Seconds(0.3);
    ASSERT_TRUE(Parked(c));
    ASSERT_TRUE(trail);
    EXPECT_EQ(trail->transform().parent(), nullptr);
    Seconds(1.1);
    EXPECT_FALSE(trail);
}

}  // namespace
