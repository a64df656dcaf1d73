// Engine::Instantiate(object): cloning a live object tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/presentation/particle_effect.h"
#include "support/engine_fixture.h"

namespace {

using eng::Object;
using eng::Quaternion;
using eng::Vector3;
using eng::WeakRef;

// Records its callbacks and holds references into and out of its tree.
struct Part : eng::Behaviour {
    int health = 10;
    // Null turns recording off. A clone copies the pointer, so the original and its clones write
    // to one shared list.
    std::vector<std::string>* calls = nullptr;
    WeakRef<Object> child;          // into the tree
    WeakRef<Part> partner;          // a component of the tree (maybe not copied yet)
    WeakRef<Object> outside;        // out of the tree: stays
    // References held in a container have to be redirected as well, not only those that are direct
    // members.
    std::vector<WeakRef<Object>> crowd;
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void Record(const char* what) {
        // The name is read at the time of the call, so a clone's root is recorded as
        // "Bullet(Clone)" while its child is still "Arm".
        if (calls) calls->push_back(gameObject().name() + "." + what);
    }
};

struct NotCopyable : eng::Behaviour {
    // A unique_ptr member deletes the implicit copy constructor, and that is what makes this
    // component impossible to clone.
    std::unique_ptr<int> owned = std::make_unique<int>(1);
};

class CloneTest : public testing_support::EngineTest {
protected:
    // root (Part) -> arm (Part, trail) -> hand (inactive); root.partner = arm's Part
    // and arm.partner = root's Part, so one reference points forward and one back.
    Object& MakeOriginal() {
        Object& root = E().CreateObject("Bullet");
        root.SetTag("Projectile");
        root.SetLayer(9);
        root.transform().SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 90, 0));
        root.transform().SetLocalScale({2, 2, 2});
        Object& arm = E().CreateObject("Arm", &root);
        arm.transform().SetLocalPosition({0, 0, 1});
        Object& hand = E().CreateObject("Hand", &arm);
        // Inactive by its own flag under active parents, so the clone has to carry the flag over.
        // It has no Part and adds nothing to the recorded calls.
        hand.SetActive(false);
        auto& rp = root.AddComponent<Part>();
        // Both Parts must exist before they are linked, since each one refers to the other.
        auto& ap = arm.AddComponent<Part>();
        arm.AddComponent<eng::Trail>().time = 0.7f;
        rp.health = 42;
        rp.child = WeakRef<Object>(arm);
        rp.partner = WeakRef<Part>(ap);
        rp.outside = WeakRef<Object>(*other);
        // One entry inside the tree and one outside it, so a single list needs both treatments.
        rp.crowd = {WeakRef<Object>(hand), WeakRef<Object>(*other)};
        ap.partner = WeakRef<Part>(rp);
        return root;
    }
    // Initialised after the base fixture is built, so the engine is ready and this object exists
    // before each test body runs.
    Object* other = &E().CreateObject("Hero");
};

TEST_F(CloneTest, TheCloneCopiesTheTreeAndPointsInnerReferencesAtItsOwnParts) {
    Object& original = MakeOriginal();
    Object& clone = E().Instantiate(original);

    // Only the root gets the suffix; the arm keeps its plain name, as checked below.
    EXPECT_EQ(clone.name(), "Bullet(Clone)");
    EXPECT_EQ(clone.tag(), "Projectile");
    EXPECT_EQ(clone.layer(), 9);
    EXPECT_EQ(clone.transform().position(), original.transform().position());
    EXPECT_EQ(clone.transform().localScale(), (Vector3{2, 2, 2}));
    ASSERT_EQ(clone.transform().childCount(), 1);
    Object& arm = clone.transform().GetChild(0).gameObject();
    EXPECT_EQ(arm.name(), "Arm");
    EXPECT_EQ(arm.transform().localPosition(), (Vector3{0, 0, 1}));
    ASSERT_EQ(arm.transform().childCount(), 1);
    Object& hand = arm.transform().GetChild(0).gameObject();
    EXPECT_FALSE(hand.activeSelf());
    ASSERT_NE(arm.GetComponent<eng::Trail>(), nullptr);
    EXPECT_FLOAT_EQ(arm.GetComponent<eng::Trail>()->time, 0.7f);

    Part* rp = clone.GetComponent<Part>();
    Part* ap = arm.GetComponent<Part>();
    // An assertion that ends the test here, because both pointers are dereferenced from now on.
    ASSERT_TRUE(rp && ap);
    EXPECT_EQ(rp->health, 42);
    EXPECT_EQ(rp->child.get(), &arm);
    EXPECT_EQ(rp->partner.get(), ap) << "a reference to a component copied later";
    EXPECT_EQ(ap->partner.get(), rp) << "a reference to a component copied earlier";
    EXPECT_EQ(rp->outside.get(), other) << "references out of the tree stay";
    ASSERT_EQ(rp->crowd.size(), 2u);
    EXPECT_EQ(rp->crowd[0].get(), &hand);
    EXPECT_EQ(rp->crowd[1].get(), other);
    // The original is untouched.
    EXPECT_EQ(original.GetComponent<Part>()->partner.get(), original.transform().GetChild(0).gameObject().GetComponent<Part>());

    // Copies of references made later are plain copies again.
    WeakRef<Object> later = original.GetComponent<Part>()->child;
    // If redirecting stayed switched on after Instantiate returned, this copy would lead to the
    // clone's arm instead.
    EXPECT_EQ(later.get(), &original.transform().GetChild(0).gameObject());
}

TEST_F(CloneTest, CallbacksRunAsForATemplateAndThePoseAndParentAreHonoured) {
    Object& original = MakeOriginal();
    std::vector<std::string> calls;
    // Set before cloning, so the clones inherit the pointer and even their Awake is recorded. The
    // original's own Awake and OnEnable came while it was still null and are not in the list.
    original.GetComponent<Part>()->calls = &calls;
    original.transform().GetChild(0).gameObject().GetComponent<Part>()->calls = &calls;

    Object& holder = E().CreateObject("Holder");
    holder.transform().SetPosition({10, 0, 0});
    Object& underParent = E().Instantiate(original, &holder);
    EXPECT_EQ(underParent.transform().parent(), &holder.transform());
    // Under a parent the local pose is kept, not the world one: with the holder at x = 10, the
    // original's (1, 2, 3) puts the clone at (11, 2, 3) in the world.
    EXPECT_EQ(underParent.transform().localPosition(), original.transform().localPosition());

    Object& placed = E().Instantiate(original, {5, 0, 5}, Quaternion::identity());
    EXPECT_EQ(placed.transform().position(), (Vector3{5, 0, 5}));
    // The pose passed in replaces the original's turn of 90 degrees instead of adding to it.
    EXPECT_EQ(placed.transform().rotation(), Quaternion::identity());

    // Each object finishes Awake and OnEnable before its child begins, so a parent is already
    // enabled when the child wakes.
    const std::vector<std::string> first{"Bullet(Clone).Awake", "Bullet(Clone).OnEnable", "Arm.Awake", "Arm.OnEnable"};
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4), first);
    // Drops the eight Awake and OnEnable entries of the two clones, so the count after the frame
    // covers Start alone.
    calls.clear();
    Frame();
    EXPECT_EQ(calls.size(), 6u) << "the original and both clones start each of their two behaviours once";

    // An inactive original gives an inactive clone, with no callbacks until activated.
    original.SetActive(false);
    calls.clear();
    Object& sleeping = E().Instantiate(original);
    EXPECT_FALSE(sleeping.activeSelf());
    EXPECT_TRUE(calls.empty());
    sleeping.SetActive(true);
    // Awake and OnEnable for the Parts on root and arm, 2 * 2 = 4; Start is not among them, since
    // no frame has run.
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(CloneTest, PhysicsPartsOfACloneAreItsOwn) {
    Object& original = E().CreateObject("Ball");
    original.transform().SetPosition({0, 5, 0});
    original.AddComponent<eng::SphereCollider>();
    original.AddComponent<eng::Rigidbody>().SetUseGravity(false);
    Object& clone = E().Instantiate(original, {10, 5, 0}, Quaternion::identity());
    auto* sc = clone.GetComponent<eng::SphereCollider>();
    ASSERT_NE(sc, nullptr);
    EXPECT_TRUE(sc->isInWorld());
    // The clone's collider needs its own serial and its own place in the world, not values taken
    // over from the original.
    EXPECT_NE(sc->serial(), original.GetComponent<eng::SphereCollider>()->serial());
    EXPECT_TRUE(clone.GetComponent<eng::Rigidbody>()->isSimulated());
    EXPECT_EQ(eng::PhysicsWorld::Of(E()).colliderCount(), 2u);
    eng::RaycastHit hit;
    // The ray runs along z at x = 10 and cannot meet the original at x = 0. No frame has run since
    // cloning, so the clone's collider must already be at the new position.
    ASSERT_TRUE(eng::Physics::Raycast({10, 5, -5}, {0, 0, 1}, hit, 20.0f));
    EXPECT_EQ(hit.gameObject.get(), &clone);
}

TEST_F(CloneTest, ATreeThatCannotBeCopiedIsRefusedAndNothingIsMade) {
    Object& original = MakeOriginal();
    // Added after the arm, so the tree also has parts that can be copied; a refusal must not leave
    // copies of those behind.
    E().CreateObject("Gear", &original).AddComponent<NotCopyable>();
    // Counted once Gear exists, so an equal count afterwards means that no half-made clone
    // remains.
    const size_t before = E().objectCount();
    try {
        E().Instantiate(original);
        FAIL() << "cloned a component that cannot be copied";
    } catch (const std::logic_error& e) {
        // The message has to give both the component type and the object, or the culprit would be
        // hard to find in a large tree.
        EXPECT_NE(std::string(e.what()).find("NotCopyable on 'Gear'"), std::string::npos) << e.what();
    }
    EXPECT_EQ(E().objectCount(), before);
}

}  // namespace
