// The crowd's grid answers rays and sphere overlaps as Bullet would: the same scene,
// walkers and all, is put into a plain Bullet world, and both are asked the same.
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "physics_fixture.h"
#include "run/game_layers.h"

namespace {

using eng::Vector3;
using testing_support::PhysicsTest;

// At the 0.02 s steps the fixture's Steps runs, this asks for 0.06 units a step, so the 25 steps
// of BuildScene ask for 1.5 units: more than the 1.3 between neighbouring walkers. The move goes
// through the body, not the transform, so whatever stands in the way can hold it back.
struct MarchPlusX : eng::Behaviour {
    void FixedUpdate() override {
        const Vector3 p = transform().position();
        GetComponent<eng::Rigidbody>()->MovePosition(p + Vector3{3.0f * eng::Time::fixedDeltaTime(), 0, 0});
    }
};

// Every collider in the scene that is in the world, again, in a Bullet world of its own.
class ReferenceWorld {
public:
    // Takes a snapshot: shape, pose and layer are read once, here, and later changes to a collider
    // are not followed. Build it after the scene is in its final state, and move nothing before
    // the queries are compared.
    explicit ReferenceWorld(const std::vector<eng::Collider*>& colliders) {
        for (eng::Collider* c : colliders) {
            // Parked walkers stay out, so the reference misses them as the engine should. Only the
            // object's active state is looked at, not whether the collider itself is enabled.
            if (!c->gameObject().activeInHierarchy()) continue;
            const eng::Collider::Geometry g = c->geometry();
            std::unique_ptr<btCollisionShape> shape;
            if (g.shape == eng::Collider::Shape::Sphere) {
                shape = std::make_unique<btSphereShape>(g.radius);
            } else if (g.shape == eng::Collider::Shape::Box) {
                auto box = std::make_unique<btBoxShape>(btVector3(g.halfExtents.x, g.halfExtents.y, g.halfExtents.z));
                box->setMargin(0.0005f);  // sharp corners, as the colliders have
                shape = std::move(box);
            } else if (g.axis == 0) {
                // Bullet measures a capsule between the centres of its caps, not end to end. A
                // walker 1.5 high with radius 0.4 has a half segment of 0.35, so 0.7 is passed. An
                // axis other than x is built upright along y, so scenes given to this class must
                // keep to those two.
                shape = std::make_unique<btCapsuleShapeX>(g.radius, 2.0f * g.halfSegment);
            } else {
                shape = std::make_unique<btCapsuleShape>(g.radius, 2.0f * g.halfSegment);
            }
            const eng::Transform& t = c->transform();
            // The centre is an offset in the object's own frame and has to be turned before it is
            // added. For an unturned walker at y 0 it puts the capsule's middle at y 0.75.
            const Vector3 o = t.position() + t.rotation() * g.center;
            const eng::Quaternion q = t.rotation();
            auto obj = std::make_unique<btCollisionObject>();
            obj->setCollisionShape(shape.get());
            obj->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(o.x, o.y, o.z)));
            // The only way back from a Bullet object to its collider; both Ray and Near read it.
            obj->setUserPointer(c);
            // The layer becomes the object's group bit, and the mask of -1 accepts any query. With
            // the queries' group of -1 this leaves the query's layer mask alone to decide what is
            // met.
            world_.addCollisionObject(obj.get(), static_cast<int>(1u << c->gameObject().layer()), -1);
            // Bullet keeps raw pointers to the shape and the object. Moving the unique_ptr into
            // the vector, or the vector growing, does not move what it points to, so those
            // pointers stay valid.
            shapes_.push_back(std::move(shape));
            objects_.push_back(std::move(obj));
        }
        world_.updateAabbs();
    }
    // objects_ is destroyed before world_, and Bullet's world still goes through the objects left
    // in it when it is destroyed. They must be taken out here, while they are alive.
    ~ReferenceWorld() {
        for (auto& o : objects_) world_.removeCollisionObject(o.get());
    }

    // A null collider means the ray met nothing; the other fields then hold no answer.
    struct Hit {
        eng::Collider* collider = nullptr;
        float distance = 0;
        Vector3 normal{};
    };
    // Bullet casts between two points and reports a fraction of the way, so the length is turned
    // into an end point and the fraction back into units: 0.25 of a 40 unit ray is 10. The
    // direction may have any length but zero.
    Hit Ray(Vector3 from, Vector3 dir, float length, eng::LayerMask mask) {
        const Vector3 to = from + dir.Normalized() * length;
        btCollisionWorld::ClosestRayResultCallback cb(btVector3(from.x, from.y, from.z), btVector3(to.x, to.y, to.z));
        cb.m_collisionFilterGroup = -1;
        cb.m_collisionFilterMask = static_cast<int>(mask.value);
        world_.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
        if (!cb.hasHit()) return {};
        const btVector3& n = cb.m_hitNormalWorld;
        return {static_cast<eng::Collider*>(cb.m_collisionObject->getUserPointer()), cb.m_closestHitFraction * length,
                {n.x(), n.y(), n.z()}};
    }
    // Each collider's signed distance to the sphere as far as Bullet reports it (those it
    // does not report are well apart).
    std::map<eng::Collider*, float> Near(Vector3 center, float radius, eng::LayerMask mask) {
        // The probe is never added to the world, so it needs no removal and cannot turn up in a
        // later Ray or Near. Shape and probe live on the stack, just as long as the call.
        btSphereShape sphere(radius);
        btCollisionObject probe;
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(center.x, center.y, center.z)));
        struct Collect : btCollisionWorld::ContactResultCallback {
            std::map<eng::Collider*, float> found;
            const btCollisionObject* probe = nullptr;
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                     const btCollisionObjectWrapper* b, int, int) override {
                // Bullet may pass the probe as either side of the pair, so the collider's side is
                // told by comparing addresses.
                const btCollisionObject* other = a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
                auto* c = static_cast<eng::Collider*>(other->getUserPointer());
                auto [it, fresh] = found.emplace(c, cp.getDistance());
                // One pair can give several contact points; the smallest distance is kept, which
                // is the deepest where they overlap. Negative means overlapping by that much.
                if (!fresh) it->second = std::min(it->second, cp.getDistance());
                return 0;
            }
        } cb;
        cb.probe = &probe;
        cb.m_collisionFilterGroup = -1;
        cb.m_collisionFilterMask = static_cast<int>(mask.value);
        world_.contactTest(&probe, cb);
        return cb.found;
    }

private:
    // The order of these members matters: the world is built from the three above it, so they must
    // be made before it and outlive it.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btCollisionWorld world_{&dispatcher_, &broadphase_, &config_};
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
};

// Holds the scene both tests share. A collider that is not added to `colliders` is missing from
// the reference world, and the comparison then fails wherever a query meets it.
class CrowdGridTest : public PhysicsTest {
protected:
    // With height 1.5 and its centre at 0.75 the capsule stands on the object's origin. There is
    // no floor in this scene: a body without gravity and with its y frozen stays at its height and
    // slides on the plane.
    eng::Object& Walker(const std::string& name, Vector3 pos) {
        eng::Object& o = E().CreateObject(name);
        o.SetLayer(GameLayer::Enemy);
        o.transform().SetPosition(pos);
        auto& c = o.AddComponent<eng::CapsuleCollider>();
        c.SetRadius(0.4f);
        c.SetHeight(1.5f);
        c.SetCenter({0, 0.75f, 0});
        auto& rb = o.AddComponent<eng::Rigidbody>();
        rb.SetUseGravity(false);
        rb.SetConstraints(eng::RigidbodyConstraints::FreezePositionY | eng::RigidbodyConstraints::FreezeRotation);
        colliders.push_back(&c);
        return o;
    }
    eng::Object& Wall(const std::string& name, Vector3 pos, Vector3 size, float yaw = 0.0f) {
        eng::Object& o = Box(name, pos, size, GameLayer::Obstacle);
        o.transform().SetRotation(eng::Quaternion::Euler(0, yaw, 0));
        colliders.push_back(o.GetComponent<eng::Collider>());
        return o;
    }
    // Walls, props, a chest, a loose ball and a crowd marched across its cells into a
    // wall; some walkers parked, one put elsewhere by its transform since the last step.
    void BuildScene() {
        World().SetCrowdLayer(GameLayer::Enemy);
        Wall("WallEast", {7.5f, 1, 0}, {1, 2, 14});
        Wall("WallSlant", {-9, 1, 3}, {6, 2, 0.6f}, 30.0f);
        Wall("Block", {0, 1, 8}, {2, 2, 2});
        eng::Object& pillar = E().CreateObject("Pillar");
        pillar.SetLayer(GameLayer::Prop);
        pillar.transform().SetPosition({-3, 0, 8});
        // Lies along x: with height 3, radius 0.5 and this centre it spans x -4.5 to -1.5 and y 0
        // to 1. It is the one collider that takes the reference's x capsule branch.
        auto& pc = pillar.AddComponent<eng::CapsuleCollider>();
        pc.SetRadius(0.5f);
        pc.SetHeight(3.0f);
        pc.SetDirection(0);
        pc.SetCenter({0, 0.5f, 0});
        colliders.push_back(&pc);
        // Shares the walkers' layer but is kinematic, so queries for enemies must find it beside
        // the crowd.
        eng::Object& chest = Box("Chest", {3, 0.5f, 8}, {1, 1, 1}, GameLayer::Enemy);
        chest.AddComponent<eng::Rigidbody>().SetIsKinematic(true);
        colliders.push_back(chest.GetComponent<eng::Collider>());
        eng::Object& ball = Ball("Ball", {-6, 0.6f, -7}, 0.6f);
        ball.GetComponent<eng::Rigidbody>()->SetUseGravity(false);
        colliders.push_back(ball.GetComponent<eng::Collider>());
        // Columns start at x -6 to 5.7 and rows lie at z -4.55 to 4.55, with gaps of 0.5 between
        // capsules 0.8 wide. The last column would march to x 7.2, but the east wall's face is at
        // 7, so it ends up pressed against the wall.
        for (int i = 0; i < 10; ++i)
            for (int k = 0; k < 8; ++k)
                Walker("W" + std::to_string(i) + "_" + std::to_string(k),
                       {-6.0f + 1.3f * static_cast<float>(i), 0, -4.55f + 1.3f * static_cast<float>(k)})
                    .AddComponent<MarchPlusX>();
        Steps(25);
        // Read after the march and before parking, since how far a walker got depends on its
        // neighbours. The parked walker cases aim at this place.
        parkedAt = E().Find("W1_1")->transform().position();
        for (const char* name : {"W1_1", "W4_6", "W9_0"}) E().Find(name)->SetActive(false);
        // No step may follow this: the queries have to notice the new transform by themselves, and
        // the march would carry the walker off the x -11 that the cases name.
        E().Find("W0_3")->transform().SetPosition({-11.0f, 0, -6.5f});
    }
    std::vector<eng::Collider*> colliders;
    Vector3 parkedAt{};
};

TEST_F(CrowdGridTest, RaysFindWhatBulletFindsOverTheSameScene) {
    BuildScene();
    ReferenceWorld reference(colliders);
    const eng::LayerMask all = eng::LayerMask::Everything();
    const eng::LayerMask enemies = eng::LayerMask::Of(GameLayer::Enemy);
    const eng::LayerMask obstacles = eng::LayerMask::Of(GameLayer::Obstacle);
    struct Case {
        const char* name;
        Vector3 from, dir;
        float length;
        eng::LayerMask mask;
    };
    // Aims follow from the layout: z -0.65 is the row with k = 3. With only obstacles asked for,
    // that ray passes the crowd and meets the east wall's face at x 7, 21 units from its start.
    // The ray at the props meets the pillar's end at x -4.5 first, after 3.5 units.
    const Case cases[] = {
        {"long, along a row of the crowd", {-14, 0.9f, -0.65f}, {1, 0, 0}, 40, all},
        {"long, across the rows", {0.8f, 0.7f, -12}, {0, 0, 1}, 40, all},
        {"long, slanting through crowd and walls", {-13, 1.0f, -9}, {1, 0, 0.7f}, 40, all},
        {"long, enemies only, through a wall", {12, 0.8f, 0.4f}, {-1, 0, 0}, 40, enemies},
        {"long, obstacles only, past the crowd", {-14, 0.9f, -0.65f}, {1, 0, 0}, 40, obstacles},
        {"short, into the crowd", {-8.0f, 0.8f, -1.95f}, {1, 0, 0.05f}, 3.5f, all},
        {"short, from above onto a walker", {2.3f, 5.0f, 0.65f}, {0, -1, 0}, 3.9f, all},
        {"to the walker moved by its transform", {-14, 0.8f, -6.5f}, {1, 0, 0}, 10, enemies},
        {"through a parked walker's place", {parkedAt.x, 3.0f, parkedAt.z}, {0, -1, 0}, 2.9f, enemies},
        {"misses everything", {-14, 5.0f, -14}, {1, 0, 0}, 40, all},
        {"to the chest and the pillar", {-8, 0.5f, 8}, {1, 0, 0}, 20, all},
        {"to the ball", {-6, 0.6f, -12}, {0, 0, 1}, 10, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::RaycastHit hit;
        const bool got = eng::Physics::Raycast(c.from, c.dir, hit, c.length, c.mask);
        const ReferenceWorld::Hit want = reference.Ray(c.from, c.dir, c.length, c.mask);
        // The message is built only when the two disagree, and then exactly one of them has a hit
        // to name. When both miss, the null collider is not touched.
        ASSERT_EQ(got, want.collider != nullptr) << (got ? hit.gameObject->name() : want.collider->gameObject().name());
        if (!got) continue;
        EXPECT_EQ(hit.gameObject->name(), want.collider->gameObject().name());
        // Bullet's convex ray cast stops near the surface, not on it: within a few
        // millimetres, more on a long ray (the collider's answer is the exact one).
        EXPECT_NEAR(hit.distance, want.distance, std::max(5e-3f, 1e-3f * c.length));
        // Allows about 8 degrees between the two normals.
        EXPECT_GT(Vector3::Dot(hit.normal, want.normal), 0.99f);
    }
}

TEST_F(CrowdGridTest, SphereOverlapsFindWhatBulletFindsInColliderOrder) {
    BuildScene();
    ReferenceWorld reference(colliders);
    struct Case {
        const char* name;
        Vector3 center;
        float radius;
        eng::LayerMask mask;
    };
    const Case cases[] = {
        {"a blast in the crowd", {0.3f, 0.8f, -0.6f}, 2.5f, eng::LayerMask::Everything()},
        {"a blast at the wall the crowd pressed on", {6.2f, 1.0f, 1.0f}, 3.0f, eng::LayerMask::Everything()},
        {"a wide blast, enemies only", {0, 1, 0}, 9.0f, eng::LayerMask::Of(GameLayer::Enemy)},
        {"melee reach round one walker", {-2.0f, 0.75f, -1.95f}, 1.2f, eng::LayerMask::Of(GameLayer::Enemy)},
        {"the walker moved by its transform", {-11.0f, 0.75f, -6.5f}, 0.6f, eng::LayerMask::Everything()},
        {"where a parked walker stands", {parkedAt.x, 0.75f, parkedAt.z}, 0.3f, eng::LayerMask::Everything()},
        {"the props", {0, 0.5f, 8}, 3.6f, eng::LayerMask::Everything()},
        {"nothing near", {0, 30, 0}, 2.0f, eng::LayerMask::Everything()},
    };
    constexpr float kEdge = 5e-3f;  // closer than this to touching, either answer is right
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Larger than the scene, which has 83 active colliders (77 walkers and 6 others), so a
        // full buffer cannot pass for a missed collider.
        std::array<eng::WeakRef<eng::Collider>, 128> buffer;
        const int n = eng::Physics::OverlapSphereNonAlloc(c.center, c.radius, buffer, c.mask);
        std::vector<eng::Collider*> got;
        for (int k = 0; k < n; ++k) got.push_back(buffer[static_cast<size_t>(k)].get());
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end(),
                                   [](eng::Collider* a, eng::Collider* b) { return a->serial() < b->serial(); }));
        const auto near = reference.Near(c.center, c.radius, c.mask);
        int inside = 0;
        // Bullet's signed distance sorts the colliders into three bands: at -0.2 one must be
        // found, at 0.2 it must not be, and at 0.003 both answers pass.
        for (auto [collider, distance] : near) {
            const bool found = std::find(got.begin(), got.end(), collider) != got.end();
            if (distance < -kEdge) {
                ++inside;
                EXPECT_TRUE(found) << collider->gameObject().name() << " is inside by " << -distance;
            } else if (distance > kEdge) {
                EXPECT_FALSE(found) << collider->gameObject().name() << " is apart by " << distance;
            }
        }
        // The loop above sees only what Bullet reported. This catches the opposite error, a
        // collider returned that Bullet did not report at all.
        for (eng::Collider* g : got) EXPECT_TRUE(near.count(g)) << g->gameObject().name() << " is far from the sphere";
        // Keeps a case from passing because its sphere met nothing. The exceptions are matched by
        // name, so renaming either of those cases means changing it here too.
        if (std::string(c.name) != "nothing near" && std::string(c.name) != "where a parked walker stands") {
            EXPECT_GT(inside, 0) << "the case meets something";
        }
    }
}

}  // namespace
