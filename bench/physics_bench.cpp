// The physics layer against Bullet driven directly, on the identical scene, in one
// binary: 2,000 dynamic capsules walking on a ground box among 200 static boxes.
//   (a) one physics step (walkers set their velocity, the world steps, poses come back)
//   (b) 2,000 closest-hit rays of length 2 in that scene
//   (c) 200 sphere overlaps of radius 5 into 20-slot buffers
// (a) and (b) also run with planar walkers: no gravity, height frozen, the
// Enemy-Ground pair off in the collision matrix, so walkers meet only boxes and
// each other (how the game keeps enemies on flat ground cheaply).
// Each Raw* benchmark builds its own Bullet world with the same settings the wrapper
// uses; the ratio Wrapper / Raw is the wrapper's cost.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "run/game_layers.h"

namespace {

// The overlap benchmarks index walkers up to 199 * 10 = 1990, so this count has to stay above
// that.
constexpr int kWalkers = 2000;
constexpr int kBoxes = 200;
constexpr float kArea = 100.0f;  // walkers and boxes spread over kArea × kArea
constexpr float kRadius = 0.4f;
constexpr float kHeight = 1.8f;  // total, caps included
constexpr float kSpeed = 2.0f;
// With kSpeed 2 the circle has a radius of 2 / 0.5 = 4, so a walker that nothing pushes stays
// within 8 units of its start.
constexpr float kTurn = 0.5f;  // rad/s: each walker walks a circle
constexpr float kStep = 0.02f;
// Run by both scene constructors: 50 * 0.02 = 1 simulated second passes before any timing starts,
// so the walkers have landed and contacts exist.
constexpr int kSettleSteps = 50;

// Index i of walkers pairs with index i of headings, and boxes pairs with boxSizes in the same
// way, so the vectors must be filled together.
struct Layout {
    std::vector<btVector3> walkers;    // feet positions
    std::vector<float> headings;       // start heading of each walker's circle
    std::vector<btVector3> boxes;      // centres
    std::vector<btVector3> boxSizes;   // full sizes
};

// Built once on the first call and then shared, so the wrapper and raw scenes read the very same
// numbers. The fixed seed repeats the layout from run to run.
const Layout& SceneLayout() {
    static const Layout layout = [] {
        Layout l;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-kArea / 2, kArea / 2), size(1.0f, 2.5f), angle(0.0f, 6.2831853f);
        for (int i = 0; i < kBoxes; ++i) {
            btVector3 s(size(rng), size(rng), size(rng));
            l.boxSizes.push_back(s);
            // A centre at half the height puts the box's underside at y = 0, the top of the
            // ground. Boxes are not checked against each other or the walkers.
            l.boxes.emplace_back(pos(rng), s.y() / 2, pos(rng));
        }
        // Walkers on a jittered grid so that none starts inside another.
        int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(kWalkers))));
        float cell = kArea / static_cast<float>(side);
        // For 2,000 walkers side is 45 and cell is 100 / 45 = 2.22, so the jitter is at most 0.56
        // either way. Neighbours stay at least 2.22 - 1.11 = 1.11 apart, more than the 0.8 of two
        // radii.
        std::uniform_real_distribution<float> jitter(-0.25f * cell, 0.25f * cell);
        for (int i = 0; i < kWalkers; ++i) {
            float x = -kArea / 2 + (static_cast<float>(i % side) + 0.5f) * cell + jitter(rng);
            float z = -kArea / 2 + (static_cast<float>(i / side) + 0.5f) * cell + jitter(rng);
            l.walkers.emplace_back(x, 0.05f, z);
            l.headings.push_back(angle(rng));
        }
        return l;
    }();
    return layout;
}

// Depends on the walker's index and the step number alone, not on where the body is, so both
// scenes get the same commands at the same step. At step 50 the heading has turned by 0.5 * 0.02 *
// 50 = 0.5 rad.
btVector3 WalkVelocity(int i, int step) {
    float a = SceneLayout().headings[static_cast<size_t>(i)] + kTurn * kStep * static_cast<float>(step);
    return {kSpeed * std::cos(a), 0.0f, kSpeed * std::sin(a)};
}

// [SECTION] The scene through the physics layer

struct WrapperScene {
    eng::Engine engine;
    // This pointer and those in walkers are borrowed: the scene does not delete them.
    eng::PhysicsWorld* world = nullptr;
    std::vector<eng::Rigidbody*> walkers;
    int step = 0;

    explicit WrapperScene(bool planar = false) {
        eng::Log::SetConsoleEnabled(false);
        world = &eng::PhysicsWorld::Of(engine);
        // Set before any object is made, so the pair is off from the first step. RawScene gets the
        // same effect from its filter masks.
        if (planar) world->IgnoreLayerCollision(GameLayer::Enemy, GameLayer::Ground);
        const Layout& l = SceneLayout();
        engine.Build([&] {
            eng::Object& ground = engine.CreateObject("Ground");
            ground.SetLayer(GameLayer::Ground);
            // A box 1 high centred at -0.5 has its top at y = 0. The extra 20 in its size leaves
            // 10 units beyond the walkers' area on each side, more than the 8 a walking circle can
            // reach.
            ground.transform().SetPosition({0, -0.5f, 0});
            ground.AddComponent<eng::BoxCollider>().SetSize({kArea + 20, 1, kArea + 20});
            for (int i = 0; i < kBoxes; ++i) {
                eng::Object& o = engine.CreateObject("Box");
                o.SetLayer(GameLayer::Obstacle);
                const btVector3& c = l.boxes[static_cast<size_t>(i)];
                const btVector3& s = l.boxSizes[static_cast<size_t>(i)];
                o.transform().SetPosition({c.x(), c.y(), c.z()});
                o.AddComponent<eng::BoxCollider>().SetSize({s.x(), s.y(), s.z()});
            }
            for (int i = 0; i < kWalkers; ++i) {
                eng::Object& o = engine.CreateObject("Walker");
                o.SetLayer(GameLayer::Enemy);
                const btVector3& p = l.walkers[static_cast<size_t>(i)];
                // Planar walkers start exactly at ground height, since with no gravity and a
                // frozen y the usual 0.05 gap would never close.
                o.transform().SetPosition({p.x(), planar ? 0.0f : p.y(), p.z()});
                auto& cap = o.AddComponent<eng::CapsuleCollider>();
                cap.SetRadius(kRadius);
                cap.SetHeight(kHeight);
                // Lifts the capsule by half its height so that the object's position is at the
                // feet. Raw bodies have their origin at the capsule's centre instead, hence the
                // kHeight / 2 corrections there.
                cap.SetCenter({0, kHeight / 2, 0});
                auto& rb = o.AddComponent<eng::Rigidbody>();
                rb.SetMass(70.0f);
                rb.SetFreezeRotation(true);
                if (planar) {
                    rb.SetUseGravity(false);
                    rb.SetConstraints(eng::RigidbodyConstraints::FreezeRotation |
                                      eng::RigidbodyConstraints::FreezePositionY);
                }
                walkers.push_back(&rb);
            }
        });
        for (int i = 0; i < kSettleSteps; ++i) Step();
    }

    void Step() {
        for (int i = 0; i < kWalkers; ++i) {
            eng::Rigidbody& rb = *walkers[static_cast<size_t>(i)];
            btVector3 w = WalkVelocity(i, step);
            // The vertical speed is read back and kept. Writing the 0 from WalkVelocity would
            // cancel the fall that gravity builds up from step to step.
            rb.SetVelocity({w.x(), rb.velocity().y, w.z()});
        }
        world->PhysicsStep(kStep);
        ++step;
    }
};

// [SECTION] The same scene on Bullet alone

struct RawScene {
    // The world keeps pointers to the four objects above it. Members are destroyed in reverse
    // order, so they must stay declared before it to outlive it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Collision objects hold plain pointers to their shapes. Declared ahead of statics and
    // walkers, the shapes are destroyed after them.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> walkers;
    std::vector<btTransform> poses;  // what a renderer would read after each step
    int step = 0;

    explicit RawScene(bool planar = false) {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bullet then refreshes bounding boxes of active objects only, which spares the 201 static
        // ones in every step.
        world.setForceUpdateAllAabbs(false);
        const Layout& l = SceneLayout();
        const int all = btBroadphaseProxy::AllFilter;
        // Bullet makes a pair only if each side's group is in the other's mask. In planar mode the
        // ground drops the enemy bit and the walkers drop the ground bit; boxes keep the full mask
        // towards walkers.
        const int noEnemies = planar ? all & ~(1 << GameLayer::Enemy) : all;
        const int noGround = planar ? all & ~(1 << GameLayer::Ground) : all;
        auto addStatic = [&](btVector3 centre, btVector3 size, int layer) {
            // btBoxShape takes half extents while the layout holds full sizes, hence the 0.5.
            auto shape = std::make_unique<btBoxShape>(size * 0.5f);
            auto obj = std::make_unique<btCollisionObject>();
            obj->setCollisionShape(shape.get());
            obj->setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
            obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            // Statics never test against statics (as Bullet's own default filter does).
            int staticLayers = (1 << GameLayer::Ground) | (1 << GameLayer::Obstacle);
            world.addCollisionObject(obj.get(), 1 << layer, (layer == GameLayer::Ground ? noEnemies : all) & ~staticLayers);
            shapes.push_back(std::move(shape));
            statics.push_back(std::move(obj));
        };
        addStatic({0, -0.5f, 0}, {kArea + 20, 1, kArea + 20}, GameLayer::Ground);
        for (int i = 0; i < kBoxes; ++i)
            addStatic(l.boxes[static_cast<size_t>(i)], l.boxSizes[static_cast<size_t>(i)], GameLayer::Obstacle);
        // Bullet's capsule height is the cylinder between the caps: 1.8 - 2 * 0.4 = 1.0. All
        // walkers share this one shape.
        auto capsule = std::make_unique<btCapsuleShape>(kRadius, kHeight - 2 * kRadius);
        btVector3 inertia;
        capsule->calculateLocalInertia(70.0f, inertia);
        for (int i = 0; i < kWalkers; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(70.0f, nullptr, capsule.get(), inertia);
            auto body = std::make_unique<btRigidBody>(info);
            btVector3 feet = l.walkers[static_cast<size_t>(i)];
            if (planar) {
                feet.setY(0.0f);
                // Must be set before addRigidBody, which otherwise gives the body the world's
                // gravity and overwrites the zero set here.
                body->setFlags(BT_DISABLE_WORLD_GRAVITY);
                body->setGravity(btVector3(0, 0, 0));
                // A zero y factor stops any impulse from moving the body vertically, the
                // counterpart of FreezePositionY.
                body->setLinearFactor(btVector3(1, 0, 1));
            }
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), feet + btVector3(0, kHeight / 2, 0)));
            body->setAngularFactor(btVector3(0, 0, 0));
            body->setSleepingThresholds(0.05f, 0.05f);
            body->setDamping(0.0f, 0.0f);
            world.addRigidBody(body.get(), 1 << GameLayer::Enemy, noGround);
            walkers.push_back(std::move(body));
        }
        // Only the owning pointer moves. The shape stays at its address, so the pointers the
        // bodies took from capsule.get() remain valid.
        shapes.push_back(std::move(capsule));
        // Step writes poses by index, so the vector needs its full size before the settling steps
        // below.
        poses.resize(walkers.size());
        for (int i = 0; i < kSettleSteps; ++i) Step();
    }
    // The bodies are declared after the world and so are destroyed before it. Taking them out
    // first keeps the world from holding pointers to freed objects during its own destruction.
    ~RawScene() {
        for (auto& b : walkers) world.removeRigidBody(b.get());
        for (auto& o : statics) world.removeCollisionObject(o.get());
    }

    void Step() {
        for (int i = 0; i < kWalkers; ++i) {
            btRigidBody& b = *walkers[static_cast<size_t>(i)];
            btVector3 w = WalkVelocity(i, step);
            b.setLinearVelocity(btVector3(w.x(), b.getLinearVelocity().y(), w.z()));
            // Setting a velocity does not wake a sleeping body, and Bullet does not move sleeping
            // ones. A walker held against a box could otherwise fall asleep and ignore later
            // commands.
            b.activate(true);
        }
        // Zero substeps makes Bullet advance by exactly kStep in one go. With the default
        // arguments it would run a 1/60 s step and carry the rest of the 0.02 s over.
        world.stepSimulation(kStep, 0, kStep);
        for (size_t i = 0; i < walkers.size(); ++i) poses[i] = walkers[i]->getWorldTransform();
        ++step;
    }
};

// Rays from just in front of each walker's chest along its walking direction.
template <class PositionOf>
void RayStarts(PositionOf pos, int step, std::vector<btVector3>& from, std::vector<btVector3>& dir) {
    from.clear();
    dir.clear();
    for (int i = 0; i < kWalkers; ++i) {
        // Normalized because the velocity has length kSpeed; the ray length of 2 is applied to
        // this unit vector later.
        btVector3 d = WalkVelocity(i, step).normalized();
        // Expects pos to give the feet. A height of 1.0 lies on the capsule's straight part (0.4
        // to 1.4), and 0.45 from the axis is just outside the 0.4 radius, so a ray does not begin
        // inside its own walker.
        from.push_back(pos(i) + btVector3(0, 1.0f, 0) + d * (kRadius + 0.05f));
        dir.push_back(d);
    }
}

// [SECTION] (a) one step

void BM_Step_Wrapper(benchmark::State& state) {
    WrapperScene scene(state.range(0) != 0);
    for (auto _ : state) scene.Step();
    state.counters["pairs"] = static_cast<double>(scene.world->touchingPairCount());
}
BENCHMARK(BM_Step_Wrapper)->ArgName("planar")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_Step_Raw(benchmark::State& state) {
    RawScene scene(state.range(0) != 0);
    for (auto _ : state) scene.Step();
    // Not the same measure as the wrapper's pairs: a manifold can exist for two close objects
    // while holding no contact point.
    state.counters["manifolds"] = static_cast<double>(scene.dispatcher.getNumManifolds());
}
BENCHMARK(BM_Step_Raw)->ArgName("planar")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// [SECTION] (b) 2,000 rays of length 2

void BM_Rays_Wrapper(benchmark::State& state) {
    WrapperScene scene(state.range(0) != 0);
    std::vector<btVector3> from, dir;
    // The starts are worked out once, outside the timing. The world does not step in the loop, so
    // each iteration casts the same rays.
    RayStarts(
        [&](int i) {
            eng::Vector3 p = scene.walkers[static_cast<size_t>(i)]->position();
            return btVector3(p.x, p.y, p.z);
        },
        scene.step, from, dir);
    int hits = 0;
    for (auto _ : state) {
        // Reset per pass, so the counter reports the hits of one pass of 2,000 rays and not a sum
        // over iterations.
        hits = 0;
        for (size_t i = 0; i < from.size(); ++i) {
            eng::RaycastHit hit;
            hits += eng::Physics::Raycast({from[i].x(), from[i].y(), from[i].z()}, {dir[i].x(), dir[i].y(), dir[i].z()},
                                          hit, 2.0f);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_Rays_Wrapper)->ArgName("planar")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_Rays_Raw(benchmark::State& state) {
    RawScene scene(state.range(0) != 0);
    std::vector<btVector3> from, dir;
    RayStarts([&](int i) { return scene.poses[static_cast<size_t>(i)].getOrigin() - btVector3(0, kHeight / 2, 0); },
              scene.step, from, dir);
    const int mask = ~(1 << eng::Layer::IgnoreRaycast);
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (size_t i = 0; i < from.size(); ++i) {
            btVector3 to = from[i] + dir[i] * 2.0f;
            btCollisionWorld::ClosestRayResultCallback cb(from[i], to);
            cb.m_collisionFilterMask = mask;
            // Bullet also checks the ray's group against each object's own mask. With all bits
            // set, the masks narrowed for pair filtering do not hide objects from the ray.
            cb.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
            scene.world.rayTest(from[i], to, cb);
            hits += cb.hasHit();
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_Rays_Raw)->ArgName("planar")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// [SECTION] (c) 200 sphere overlaps of radius 5, 20 slots

void BM_Overlaps_Wrapper(benchmark::State& state) {
    WrapperScene scene;
    std::array<eng::WeakRef<eng::Collider>, 20> buffer;
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (int i = 0; i < 200; ++i) {
            // Takes every tenth walker, 0 to 1990, which spreads the queries over the whole grid.
            // The centre is at the walker's feet.
            eng::Vector3 c = scene.walkers[static_cast<size_t>(i * 10)]->position();
            found += eng::Physics::OverlapSphereNonAlloc(c, 5.0f, buffer);
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_Overlaps_Wrapper)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Bullet's own way: a contact test with a sphere object, keeping the first 20
// distinct colliders that it reports.
struct FirstTwenty : btCollisionWorld::ContactResultCallback {
    std::array<const btCollisionObject*, 20> found{};
    int count = 0;
    // Called per contact point, so one collider can arrive several times; the search through found
    // counts it once. Past 20 entries new colliders are dropped, but the contact test itself runs
    // on to the end.
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        const btCollisionObject* other = b->getCollisionObject();
        // The probe may be reported on either side, so b is taken first and swapped for a when it
        // turns out to be the probe.
        if (other == probe) other = a->getCollisionObject();
        for (int i = 0; i < count; ++i)
            if (found[static_cast<size_t>(i)] == other) return 0;
        if (count < 20) found[static_cast<size_t>(count++)] = other;
        return 0;
    }
    // Has to be set before contactTest, or the probe itself could be counted as a found collider.
    const btCollisionObject* probe = nullptr;
};

void BM_Overlaps_Raw(benchmark::State& state) {
    RawScene scene;
    btSphereShape sphere(5.0f);
    // Not added to the world: contactTest only borrows its shape and transform, so the scene is
    // the same for each query.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (int i = 0; i < 200; ++i) {
            btVector3 c = scene.poses[static_cast<size_t>(i * 10)].getOrigin() - btVector3(0, kHeight / 2, 0);
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), c));
            // A new callback per sphere starts with an empty list. Each adds at most 20, so found
            // cannot exceed 200 * 20 = 4,000.
            FirstTwenty cb;
            cb.probe = &probe;
            scene.world.contactTest(&probe, cb);
            found += cb.count;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_Overlaps_Raw)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
