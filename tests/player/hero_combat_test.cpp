// The hero standing in the real level scene with his starting pistol against the
// game's own walker (data/enemies.json): it is shot down from whichever side it
// comes, and while it stands in reach the pistol keeps its stated rate.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "enemies/enemy.h"
#include "enemies/object_pool.h"
#include "levels/level_data.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/ui_system.h"
#include "player/gun_content.h"
#include "player/player_controller.h"
#include "run/game_event_log.h"
#include "run/game_layers.h"
#include "run/run_tuning.h"
#include "support/engine_fixture.h"
#include "support/level_scene_support.h"

namespace {

class HeroCombatTest : public testing_support::EngineTest {
protected:
    HeroCombatTest() {
        eng::InstallUI(E());
        eng::PhysicsWorld::Of(E());
        // No map and no waves: the test sends the enemy.
        testing_support::RegisterEmptyLevelScene(E());
        E().LoadSceneNow(kLevelScene);
        Frame();
        GameEventLog::OpenStream(log);
    }
    ~HeroCombatTest() override { GameEventLog::Close(); }

    int Count(const std::string& event) const { return testing_support::CountEvents(log->str(), event); }
    // A walker `distance` from the hero, `degrees` clockwise (seen from above) from the
    // way his model faces.
    eng::Object& Walker(float degrees, float distance) {
        eng::Transform& model = PlayerController::Instance()->characterTransform->transform();
        const float a = degrees * 0.017453292f;
        const eng::Vector3 way = model.forward() * std::cos(a) + model.right() * std::sin(a);
        return ObjectPool::Instance()->GetPoolObject("walker", model.position() + way * distance,
                                                     eng::Quaternion::identity());
    }

    std::shared_ptr<std::ostringstream> log = std::make_shared<std::ostringstream>();
};

struct SideCase {
    const char* name;
    float degrees;
};

class HeroCombatSideTest : public HeroCombatTest, public testing::WithParamInterface<SideCase> {};

// One pistol in the left hand and nothing in the right: the right hand's side and
// the back must be covered too, or a walker there bites a hero who never fires.
TEST_P(HeroCombatSideTest, AStandingHeroShootsDownAWalkerFromAnySide) {
    ASSERT_TRUE(PlayerController::Instance());
    eng::Object& walker = Walker(GetParam().degrees, 4.0f);
    Seconds(4.0);
    EXPECT_FALSE(walker.activeSelf()) << "the walker still stands, after " << Count("shot_fired") << " shots and "
                                      << Count("damage_taken") << " hits on the hero";
    EXPECT_EQ(Count("enemy_killed"), 1);
    // Every shot reaches it (the last may still fly when it falls).
    EXPECT_GE(Count("bullet_hit"), Count("shot_fired") - 1);
}

INSTANTIATE_TEST_SUITE_P(Sides, HeroCombatSideTest,
                         testing::Values(SideCase{"Front", 0.0f}, SideCase{"FrontRight", 45.0f},
                                         SideCase{"Right", 90.0f}, SideCase{"BackRight", 135.0f},
                                         SideCase{"Back", 180.0f}, SideCase{"BackLeft", 225.0f},
                                         SideCase{"Left", 270.0f}, SideCase{"FrontLeft", 315.0f}),
                         [](const testing::TestParamInfo<SideCase>& i) { return std::string(i.param.name); });

TEST_F(HeroCombatTest, AnEnemyBehindAWallDrawsNoShotsUntilItIsInTheOpen) {
    eng::Transform& model = PlayerController::Instance()->characterTransform->transform();
    eng::Object& wall = E().CreateObject("Wall");
    wall.SetLayer(GameLayer::Obstacle);
    wall.transform().SetPosition(model.position() + model.forward() * 2.0f + eng::Vector3{0, 1.25f, 0});
    wall.transform().SetRotation(model.rotation());
    wall.AddComponent<eng::BoxCollider>().SetSize({3, 2.5f, 0.5f});
    eng::Object& walker = Walker(0.0f, 4.5f);
    walker.GetComponent<Enemy>()->followPlayer = false;  // it stays behind the wall
    Seconds(3.0);
    EXPECT_EQ(Count("shot_fired"), 0) << "shots into the wall";
    walker.transform().SetPosition(model.position() + model.right() * 4.0f);
    Seconds(3.0);
    EXPECT_FALSE(walker.activeSelf());
    EXPECT_GE(Count("bullet_hit"), Count("shot_fired") - 1);
}

TEST_F(HeroCombatTest, AWalkerInReachDrawsThePistolsFullRate) {
    eng::Object& walker = Walker(150.0f, 3.0f);
    walker.GetComponent<Enemy>()->health = 1e9f;  // it must outlast the count
    Seconds(2.0);  // it walks in, the arm comes up, the first shots go
    const int before = Count("shot_fired");
    ASSERT_GT(before, 0) << "no shot at a walker in reach";
    Seconds(8.0);
    const float rate = GunContent::Shared().DefaultGun()->GetGunByLevel(0)->FireRateFrequency;
    EXPECT_NEAR(Count("shot_fired") - before, rate * 8.0f, 1.0f);
    EXPECT_GE(Count("bullet_hit"), Count("shot_fired") - 1);
}

}  // namespace
