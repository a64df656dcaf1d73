// The enemies' part of the level scene with the game's own data: registrations,
// the spawner placing the data's kinds and boss, and the floating damage numbers.
#include "enemies/enemy_scene.h"

#include <gtest/gtest.h>

#include <set>

#include "enemies/boss.h"
#include "enemies/enemy_spawner.h"
#include "enemies/hit_text_spawner.h"
#include "enemies/object_pool.h"
#include "platform/core/template_registry.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "run/game_layers.h"
#include "run/state_manager.h"
#include "support/engine_fixture.h"
#include "ui/follow_realworld_in_ui.h"

namespace {

using eng::Vector3;

// Builds the enemy part of a level with the shipped data and lets it run, so that registration,
// spawning and damage numbers are tested together. The constructor installs the UI and creates
// pool, canvas, spawner, hero and run within one build; EnemyScene::AddToLevelScene takes the pool
// and canvas and returns the spawner. Each test then supplies what a level would, or calls the
// number spawner directly, and advances time.
class EnemySceneTest : public testing_support::EngineTest {
protected:
    EnemySceneTest() {
        eng::InstallUI(E());
        // As the level scene is built: inside one build, so instances are claimed after it.
        E().Build([&] {
            pool = &E().CreateObject("ObjectPool").AddComponent<ObjectPool>();
            canvas = &E().CreateObject("Canvas");
            canvas->AddComponent<eng::Canvas>();
            spawner = &EnemyScene::AddToLevelScene(E(), *pool, canvas);
            hero = &E().CreateObject("Hero");
            hero->SetTag("Player");
            run = &E().CreateObject("StateManager").AddComponent<StateManager>();
            run->Waves = {{600, 0.2f}, {0, 0.0f}};
        });
    }
    // These stay null until the build in the constructor fills them. The engine owns the objects,
    // so nothing is deleted here.
    ObjectPool* pool = nullptr;
    EnemySpawner* spawner = nullptr;
    eng::Object* canvas = nullptr;
    eng::Object* hero = nullptr;
    StateManager* run = nullptr;
};

TEST_F(EnemySceneTest, TheSpawnerPlacesTheDatasKindsAndTheBossFoundByItsId) {
    std::set<std::string> registered;
    for (const PoolObject& r : pool->PoolObjectsReg) registered.insert(r.ObjectId);
    for (const char* id : {"walker", "bomber", "jumper", "crate", "Hit", "Explosion"})
        EXPECT_TRUE(registered.count(id)) << id;
    EXPECT_TRUE(eng::PhysicsWorld::Of(E()).GetIgnoreLayerCollision(GameLayer::Enemy, GameLayer::Ground));

    // What the level loader hands the spawner.
    spawner->enemyRegistry = {{"walker", 1.0f}, {"runner", 1.0f}, {"crate", 0.5f}};
    // Looked up in the global registry by id, so it succeeds only if building the scene has
    // registered the boss's template there.
    const eng::Template* boss = eng::TemplateRegistry::Global().Find("grave_king");
    ASSERT_NE(boss, nullptr);
    spawner->bossEnemy = *boss;
    // At one spawn every 0.2 s this makes about 15 placements, shared among three kinds weighted
    // 1, 1 and 0.5.
    Seconds(3.0);
    std::set<std::string> kinds;
    for (auto& e : spawner->Enemies) kinds.insert(e->GetComponent<Enemy>()->kind);
    EXPECT_EQ(kinds, (std::set<std::string>{"walker", "runner", "crate"}));
    // Raising the flag by hand skips the long first wave. The boss is placed in the next frame and
    // appended, so it is the last entry.
    run->IsBossWave = true;
    Frame();
    ASSERT_NE(spawner->Enemies.back()->GetComponent<Boss>(), nullptr);
    EXPECT_EQ(spawner->Enemies.back()->GetComponent<Boss>()->kind, "grave_king");
    EXPECT_FALSE(spawner->isNonBossBoss);
}

TEST_F(EnemySceneTest, EachRolledHitShowsItsNumberForASecondYellowWhenCritical) {
    // The instance is read only after a frame has run, when the component has been started.
    Frame();
    ASSERT_EQ(HitTextSpawner::instance(), &*E().FindObjectOfType<HitTextSpawner>());
    HitTextSpawner& numbers = *HitTextSpawner::instance();
    numbers.HitUI({1, 2, 3}, 42, false);
    numbers.HitUI({4, 5, 6}, 99, true);
    eng::Transform& parent = numbers.transform();
    ASSERT_EQ(parent.childCount(), 2);
    // Children keep their creation order, so index 0 is the plain hit and index 1 the critical
    // one.
    auto text = [&](int i) { return parent.GetChild(i).gameObject().GetComponentInChildren<eng::Text>(); };
    EXPECT_EQ(text(0)->text, "42");
    EXPECT_EQ(text(0)->color, eng::Color::white());
    EXPECT_EQ(text(1)->text, "99");
    EXPECT_EQ(text(1)->color, (eng::Color{1.0f, 0.92156863f, 0.015686275f, 1.0f}));
    EXPECT_EQ(parent.GetChild(1).gameObject().GetComponent<FollowRealworldInUI>()->position, Vector3(4, 5, 6));
    // The run's damage roll shows its own number through the same spawner.
    run->GetFinalEnemyDamage(20.0f, {0, 1, 0});
    // Two numbers from the direct calls and one from the damage roll, all under the same parent.
    EXPECT_EQ(parent.childCount(), 3);
    // Just over a second, so that even the number made last has run out.
    Seconds(1.05);
    EXPECT_EQ(parent.childCount(), 0) << "each number is gone a second later";
    // A second spawner in the scene gives way to the first.
    eng::WeakRef<eng::Object> other = &E().CreateObject("Other");
    // The duplicate takes its whole object with it, which the weak reference shows after one
    // frame, and the first instance stays registered.
    other->AddComponent<HitTextSpawner>();
    Frame();
    EXPECT_FALSE(other);
    EXPECT_EQ(HitTextSpawner::instance(), &numbers);
}

}  // namespace
