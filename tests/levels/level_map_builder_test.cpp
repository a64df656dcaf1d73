// The shipped maps built into a real physics world: what is drawn is where it
// collides, the hero starts clear, the walls hold the hero in but not the enemies,
// and enemies' rays along the ground meet the obstacles.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "levels/canopy_fade.h"
#include "levels/level_data.h"
#include "levels/level_map_builder.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/visual.h"
#include "run/game_layers.h"
#include "support/engine_fixture.h"

namespace {

class LevelMapTest : public testing_support::EngineTest {
protected:
    LevelMapTest() { eng::PhysicsWorld::Of(E()); }

    eng::Object& Build(const LevelMap& map) {
        eng::Object* root = nullptr;
        E().Build([&] { root = &BuildLevelMap(E(), map); });
        eng::Physics::SyncTransforms();
        return *root;
    }
    static eng::LayerMask Solid() { return GameLayer::Names.Mask({"Obstacle", "Prop"}); }
};

TEST_F(LevelMapTest, EveryShippedMapStandsWhereItIsDrawn) {
    for (const LevelMap& map : LevelDataFiles::LoadMaps()) {
        SCOPED_TRACE(map.id);
        eng::Object& root = Build(map);
        EXPECT_EQ(root.name(), "Map_" + map.id);
        ASSERT_NE(root.GetComponent<LevelMapRoot>(), nullptr);
        EXPECT_EQ(root.GetComponent<LevelMapRoot>()->playerStart, map.playerStart);

        // The hero's body at the start touches nothing solid.
        std::array<eng::WeakRef<eng::Collider>, 8> hits;
        const eng::Vector3 start = map.playerStart;
        EXPECT_EQ(eng::Physics::OverlapSphereNonAlloc(start + eng::Vector3{0, 0.9f, 0}, 0.5f, hits, Solid(),
                                                      eng::QueryTriggerInteraction::Ignore),
                  0);

        // An enemy's ray along the ground towards an obstacle meets an obstacle no
        // farther than the obstacle's own centre; from straight above, it is hit where
        // the data says its footprint is (rotation included).
        for (const MapPiece& p : map.obstacles) {
            SCOPED_TRACE(p.name);
            const eng::Vector3 from = start + eng::Vector3{0, 0.05f, 0};
            eng::Vector3 to{p.position.x, 0.05f, p.position.z};
            eng::RaycastHit hit;
            ASSERT_TRUE(eng::Physics::Raycast(from, to - from, hit, 100.0f, eng::LayerMask::Of(GameLayer::Obstacle)));
            EXPECT_LE(hit.distance, (to - from).Magnitude() + 1e-3f);
            EXPECT_EQ(hit.gameObject.get()->layer(), GameLayer::Obstacle);

            ASSERT_TRUE(eng::Physics::Raycast(to + eng::Vector3{0, 20, 0}, {0, -1, 0}, hit, 40.0f,
                                              eng::LayerMask::Of(GameLayer::Obstacle)));
            EXPECT_EQ(hit.gameObject.get()->name(), p.name);
            EXPECT_NEAR(hit.point.y, p.position.y + p.size.y, 0.05f + (p.shape == eng::VisualShape::Box ? 0 : p.size.x));
        }
        // Walls all round, on the ground's layer, at the edge of the area.
        for (eng::Vector3 dir : {eng::Vector3{1, 0, 0}, eng::Vector3{-1, 0, 0}, eng::Vector3{0, 0, 1}, eng::Vector3{0, 0, -1}}) {
            eng::RaycastHit hit;
            ASSERT_TRUE(eng::Physics::Raycast(start + eng::Vector3{0, 1, 0}, dir, hit, 200.0f,
                                              eng::LayerMask::Of(GameLayer::Ground)));
            const float edge = std::fabs(dir.x) > 0 ? map.width * 0.5f : map.depth * 0.5f;
            EXPECT_NEAR(std::fabs(hit.point.x * dir.x + hit.point.z * dir.z), edge, 1e-3f);
        }
        // One playing-area centre for the chests, one light, a look for every piece.
        eng::Object* zone = E().FindWithTag("Zone");
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->transform().position(), map.zone);
        EXPECT_NE(root.GetComponent<eng::Lighting>(), nullptr);
        for (const MapPiece& p : map.props) {
            eng::Object* o = E().Find(p.name);
            ASSERT_NE(o, nullptr) << p.name;
            // A solid one blocks the enemies' way: they steer round the obstacle layer.
            EXPECT_EQ(o->layer(), p.solid ? GameLayer::Obstacle : GameLayer::Prop) << p.name;
            ASSERT_NE(o->GetComponent<eng::Visual>(), nullptr);
            EXPECT_EQ(o->GetComponent<eng::Visual>()->color, p.color);
            EXPECT_EQ(o->GetComponent<eng::Collider>()->isTrigger(), !p.solid) << p.name;
        }
        E().Destroy(root);
        Frame();
    }
}

// The validator's footprint and the built collider agree on which side of a turned
// wall a point lies.
TEST_F(LevelMapTest, ATurnedWallBlocksWhereItsFootprintSays) {
    LevelMap map;
    map.id = "test";
    MapPiece wall;
    wall.name = "Wall";
    wall.position = {2, 0, 3};
    wall.size = {8, 2, 0.5f};
    wall.rotationY = 30.0f;
    wall.solid = true;
    map.obstacles.push_back(wall);
    Build(map);
    for (float x = -3.0f; x <= 7.0f; x += 0.25f)
        for (float z = -2.0f; z <= 8.0f; z += 0.25f) {
            const eng::Vector3 p{x, 0, z};
            eng::RaycastHit hit;
            const bool hitFromAbove = eng::Physics::Raycast(p + eng::Vector3{0, 10, 0}, {0, -1, 0}, hit, 20.0f,
                                                            eng::LayerMask::Of(GameLayer::Obstacle));
            // Points right on the edge may go either way.
            if (FootprintNear(wall, p, -0.05f)) {
                EXPECT_TRUE(hitFromAbove) << x << " " << z;
            } else if (!FootprintNear(wall, p, 0.05f)) {
                EXPECT_FALSE(hitFromAbove) << x << " " << z;
            }
        }
}

}  // namespace

namespace {

// Every shipped canopy thins out while a hero stands under it and fills in again
// when he leaves; nothing on the ground fades.
TEST_F(LevelMapTest, CanopiesThinOutOverTheHeroAndFillInWhenHeLeaves) {
    LevelMap meadow;
    for (const LevelMap& m : LevelDataFiles::LoadMaps())
        if (m.id == "meadow") meadow = m;
    ASSERT_EQ(meadow.id, "meadow");
    eng::Object* hero = nullptr;
    E().Build([&] {
        hero = &E().CreateObject("Hero");
        hero->SetTag("Player");
    });
    eng::Object& root = Build(meadow);
    const MapPiece* canopy = nullptr;
    for (const MapPiece& p : meadow.props)
        if (!p.solid && p.position.y > 1.5f) canopy = &p;
    ASSERT_NE(canopy, nullptr);
    std::vector<eng::Visual*> fading;
    for (eng::Visual* v : root.GetComponentsInChildren<eng::Visual>())
        if (v->gameObject().GetComponent<CanopyFade>()) fading.push_back(v);
    EXPECT_GE(fading.size(), 1u);
    eng::Visual* look = E().Find(canopy->name)->GetComponent<eng::Visual>();
    ASSERT_NE(look->gameObject().GetComponent<CanopyFade>(), nullptr);

    hero->transform().SetPosition({canopy->position.x + 0.5f, 0.0f, canopy->position.z});
    Seconds(0.5);
    EXPECT_FLOAT_EQ(look->fade, 0.7f);
    for (eng::Visual* v : fading)
        if (v != look) {
            EXPECT_EQ(v->fade, 0.0f) << v->gameObject().name() << " is not over him";
        }
    hero->transform().SetPosition({canopy->position.x + 8.0f, 0.0f, canopy->position.z});
    Seconds(0.5);
    EXPECT_EQ(look->fade, 0.0f);
    for (const MapPiece& p : meadow.obstacles) EXPECT_EQ(E().Find(p.name)->GetComponent<CanopyFade>(), nullptr) << p.name;
}

}  // namespace
