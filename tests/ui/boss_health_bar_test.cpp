// The HUD's boss bar over the real game screen, with the game's own boss kinds
// (data/enemies.json): hidden without a boss, shown with the boss's name and its
// remaining health while one lives, hidden again once it is gone.
#include "ui/boss_health_bar.h"

#include <gtest/gtest.h>

#include "enemies/enemy.h"
#include "enemies/enemy_data.h"
#include "enemies/enemy_templates.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui/level_hud_fixture.h"

namespace {

class BossHealthBarTest : public testing_support::LevelHudTest {
protected:
    BossHealthBarTest() {
        eng::PhysicsWorld::Of(E());
        BuildLevel();
    }
    eng::Object* Bar() const { return engine->Find("BossBar"); }
    bool BarShown() const {
        eng::Object* b = Bar();
        return b && b->activeInHierarchy();
    }
    float Fill() const { return engine->Find("BossHealthFill")->GetComponent<eng::Image>()->fillAmount(); }
    std::string Name() const { return engine->Find("BossName")->GetComponent<eng::Text>()->text; }
};

TEST_F(BossHealthBarTest, ShownWithNameAndHealthWhileABossLivesHiddenOtherwise) {
    static const EnemyTemplates templates(EnemyData::Game());
    Frames(2);
    EXPECT_FALSE(BarShown()) << "no boss yet";
    // One boss of each kind in turn: a summoner and a thrower.
    for (auto [id, name] : {std::pair{"grave_king", "GRAVE KING"}, std::pair{"bone_thrower", "BONE THROWER"}}) {
        eng::Object& o = E().Instantiate(*templates.Find(id), {30, 0, 0}, eng::Quaternion::identity());
        Enemy& boss = *o.GetComponent<Enemy>();
        boss.followPlayer = false;
        Frame();
        ASSERT_TRUE(BarShown()) << id;
        EXPECT_EQ(Name(), name);
        EXPECT_FLOAT_EQ(Fill(), 1.0f);
        boss.TakeDamage(boss.startHealth * 0.25f);
        Frame();
        EXPECT_NEAR(Fill(), 0.75f, 1e-4f) << id;
        E().Destroy(o);
        Frames(2);
        EXPECT_FALSE(BarShown()) << id << " is gone";
    }
}

}  // namespace
