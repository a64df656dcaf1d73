// The hero in the real level scene: the joystick under the runner's finger moves
// him, and his guns find and shoot enemies placed by the test.
#include <gtest/gtest.h>

#include <sstream>

#include "enemies/enemy.h"
#include "enemies/object_pool.h"
#include "levels/level_data.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/ui/ui_system.h"
#include "player/player_controller.h"
#include "run/game_event_log.h"
#include "run/game_layers.h"
#include "run/run_tuning.h"
#include "support/engine_fixture.h"
#include "support/level_scene_support.h"

namespace {

class LevelSceneHeroTest : public testing_support::EngineTest {
protected:
    LevelSceneHeroTest() {
        eng::InstallUI(E());
        eng::PhysicsWorld::Of(E());
        testing_support::RegisterEmptyLevelScene(E());  // the test places its enemies
        E().LoadSceneNow(kLevelScene);
        Frame();
    }
    ~LevelSceneHeroTest() override { GameEventLog::Close(); }
    eng::InputSystem& Input() { return *E().GetSystem<eng::InputSystem>(); }
    int Count(const std::string& event) const { return testing_support::CountEvents(log->str(), event); }
    std::shared_ptr<std::ostringstream> log = std::make_shared<std::ostringstream>();
};

TEST_F(LevelSceneHeroTest, HoldingTheJoystickMovesTheHeroAndHisGunsShootPlacedEnemies) {
    PlayerController* hero = PlayerController::Instance();
    ASSERT_TRUE(hero);
    const eng::Vector3 start = hero->transform().position();
    // Where the level runner's finger holds the joystick, then full right.
    Input().PointerPress({540, 480});
    Frame();
    Input().PointerMove({665, 480});
    Seconds(1.0);
    Input().PointerRelease({665, 480});
    Seconds(1.0);
    EXPECT_GT(hero->transform().position().x - start.x, 2.0f);
    EXPECT_NEAR(hero->transform().position().z, start.z, 0.01f);

    ObjectPool* pool = ObjectPool::Instance();
    ASSERT_TRUE(pool);
    PoolObject reg;
    reg.ObjectId = "TestEnemy";
    reg.Template = {"TestEnemy", [](eng::Object& root) {
                        root.SetTag("Enemy");
                        root.SetLayer(GameLayer::Enemy);
                        root.AddComponent<eng::SphereCollider>().SetRadius(0.5f);
                        root.AddComponent<eng::Rigidbody>().SetIsKinematic(true);
                        auto& e = root.AddComponent<Enemy>();
                        e.followPlayer = false;
                        e.DropCoin = false;
                        e.health = 60.0f;
                    }};
    pool->PoolObjectsReg.push_back(reg);
    GameEventLog::OpenStream(log);
    const eng::Vector3 at = hero->transform().position();
    // The hero faces +x now and holds the starting pistol in his left hand (+z side).
    eng::Object& a = pool->GetPoolObject("TestEnemy", at + eng::Vector3{3, 1, 3}, eng::Quaternion::identity());
    eng::Object& b = pool->GetPoolObject("TestEnemy", at + eng::Vector3{-1, 1, 4}, eng::Quaternion::identity());
    Seconds(12.0);
    EXPECT_FALSE(a.activeSelf());
    EXPECT_FALSE(b.activeSelf());
    EXPECT_GE(Count("shot_fired"), 2);
    EXPECT_GE(Count("bullet_hit"), 2);
    EXPECT_EQ(Count("enemy_killed"), 2);
}

}  // namespace
