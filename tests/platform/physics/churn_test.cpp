// Objects with colliders and bodies come and go, change layer, parent, shape and
// body settings while the world steps and contact calls remove things. Run under
// the sanitizers, this is where a dangling Bullet object or proxy would show.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "physics_fixture.h"
#include "run/game_layers.h"

namespace {

using eng::Vector3;
using testing_support::PhysicsTest;

// Removes or parks whatever it touches, now and then.
struct Spoiler : eng::Behaviour {
    // Both pointers lead to locals of the test and are filled in right after the component is
    // added. They must be set before the next step, since Hit uses them without a check.
    std::mt19937* rng = nullptr;
    int* calls = nullptr;
    void OnCollisionEnter(const eng::Collision& c) override { Hit(c.gameObject.get()); }
    void OnTriggerEnter(eng::Collider& c) override { Hit(&c.gameObject()); }
    void Hit(eng::Object* o) {
        ++*calls;
        // The ground is spared so that later objects still have something to land on and the final
        // count of one collider holds.
        if (!o || o->name() == "Ground") return;
        // These run inside a contact call, so the world must cope with an object being parked,
        // destroyed or synchronised while it is still reporting contacts. One time in four nothing
        // happens.
        switch ((*rng)() % 4) {
            case 0: o->SetActive(false); break;
            case 1: engine().Destroy(*o); break;
            case 2: Physics().SyncTransforms(); break;
            default: break;
        }
    }
    static eng::PhysicsWorld& Physics() { return eng::PhysicsWorld::Of(eng::Engine::Current()); }
};

TEST_F(PhysicsTest, ChurnKeepsTheWorldConsistent) {
    // A fixed seed, shared with the spoilers, makes a failing run repeatable.
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> pos(-6.0f, 6.0f), unit(0.0f, 1.0f);
    Ground();
    // Weak references, because an object can disappear through a poke below or through a spoiler
    // during a step.
    std::vector<eng::WeakRef<eng::Object>> live;
    int spoilerCalls = 0;
    for (int frame = 0; frame < 400; ++frame) {
        // Make a few.
        for (int k = 0; k < 2; ++k) {
            eng::Object& o = E().CreateObject("O" + std::to_string(frame) + "_" + std::to_string(k));
            o.transform().SetPosition({pos(rng), 0.5f + 3 * unit(rng), pos(rng)});
            float kind = unit(rng);
            eng::Collider* c;
            if (kind < 0.33f)
                c = &o.AddComponent<eng::SphereCollider>();
            else if (kind < 0.66f)
                c = &o.AddComponent<eng::BoxCollider>();
            else
                c = &o.AddComponent<eng::CapsuleCollider>();
            c->SetIsTrigger(unit(rng) < 0.2f);
            // About 30% get no body and stay static; of those with one, a fifth are kinematic.
            if (unit(rng) < 0.7f) o.AddComponent<eng::Rigidbody>().SetIsKinematic(unit(rng) < 0.2f);
            if (unit(rng) < 0.3f) {
                eng::Object& child = E().CreateObject("Child", &o);
                child.transform().SetLocalPosition({0, 1, 0});
                child.AddComponent<eng::SphereCollider>().SetIsTrigger(unit(rng) < 0.5f);
            }
            if (unit(rng) < 0.2f) {
                auto& s = o.AddComponent<Spoiler>();
                s.rng = &rng;
                s.calls = &spoilerCalls;
            }
            live.emplace_back(&o);
        }
        // Poke the living.
        for (auto& ref : live) {
            eng::Object* o = ref.get();
            // A destroyed object can still be reached until its removal is carried out, so those
            // waiting for it are skipped as well.
            if (!o || o->isPendingRemoval()) continue;
            // One draw picks at most one change: 0.06, for example, falls in the layer band, and
            // anything from 0.2 up, four times in five, leaves the object alone.
            float r = unit(rng);
            if (r < 0.02f) {
                E().Destroy(*o);
            } else if (r < 0.05f) {
                // Switching both ways lets parked objects return to the world later.
                o->SetActive(!o->activeSelf());
            } else if (r < 0.07f) {
                o->SetLayer(static_cast<int>(rng() % 12));
            } else if (r < 0.09f) {
                if (auto* rb = o->GetComponent<eng::Rigidbody>()) E().Destroy(*rb);
            } else if (r < 0.11f) {
                if (auto* rb = o->GetComponent<eng::Rigidbody>()) rb->SetIsKinematic(!rb->isKinematic());
            } else if (r < 0.13f) {
                if (auto* c = o->GetComponent<eng::Collider>()) c->SetEnabled(!c->enabled());
            } else if (r < 0.15f) {
                if (auto* c = o->GetComponent<eng::SphereCollider>()) c->SetRadius(0.2f + unit(rng));
            } else if (r < 0.17f) {
                o->transform().SetPosition({pos(rng), 2, pos(rng)});
            } else if (r < 0.19f) {
                if (auto* rb = o->GetComponent<eng::Rigidbody>())
                    rb->AddExplosionForce(50, {0, 0, 0}, 10, 1, eng::ForceMode::Impulse);
            } else if (r < 0.2f) {
                if (o->transform().childCount() > 0) E().Destroy(o->transform().GetChild(0).gameObject());
            }
        }
        // Turns ignoring on at frames 25, 125 and so on, and off at 75, 175 and so on, each time
        // for a newly drawn layer.
        if (frame % 50 == 25) eng::Physics::IgnoreLayerCollision(static_cast<int>(rng() % 12), GameLayer::Ground, frame % 100 == 25);
        std::array<eng::WeakRef<eng::Collider>, 20> buf;
        // The queries come straight after the changes, with no step between, so a collider that
        // was just disabled or parked must already be left out.
        int n = eng::Physics::OverlapSphereNonAlloc({0, 1, 0}, 4.0f, buf);
        for (int i = 0; i < n; ++i) EXPECT_TRUE(buf[static_cast<size_t>(i)]->isInWorld());
        eng::RaycastHit hit;
        if (eng::Physics::Raycast({pos(rng), 10, pos(rng)}, Vector3::down(), hit, 20.0f)) {
            ASSERT_TRUE(hit.collider);
            EXPECT_TRUE(hit.collider->isInWorld());
        }
        Steps(1);
        std::erase_if(live, [](const eng::WeakRef<eng::Object>& r) { return !r; });
    }
    // Parked objects are still in this list, so they are destroyed too, and the step after it lets
    // the removals finish before counting.
    for (auto& ref : live)
        if (ref) E().Destroy(*ref.get());
    Steps(1);
    EXPECT_EQ(World().colliderCount(), 1u) << "only the ground is left";
    EXPECT_EQ(World().touchingPairCount(), 0u);
    // Guards against a run in which too few contacts happened for the removals inside contact
    // calls to be tested.
    EXPECT_GT(spoilerCalls, 10) << "the churn did reach the contact calls";
}

}  // namespace
