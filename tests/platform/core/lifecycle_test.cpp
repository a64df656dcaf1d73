/*
 * Pins down when the engine calls a component: creation, activation, the per-frame hooks, removal,
 * scene changes, lookups and systems. Most tests build objects, run a frame of chosen length and
 * compare the callbacks recorded in g_events with a full expected list, so an extra call fails as
 * surely as a missing one. The fixed step is 0.02 s, and frame lengths are picked to cross it or
 * to stay below it. Changes of activity act at once, while removal and scene loads wait for the
 * end of the frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/single_instance.h"
#include "support/engine_fixture.h"

using eng::Object;

namespace {

// Global, so that components can write to it without a pointer to the fixture and the record
// outlives them.
std::vector<std::string> g_events;

// Records every callback as "<id>:<Callback>".
class Recorder : public eng::Behaviour {
public:
    std::string id;
    explicit Recorder(std::string i = "r") : id(std::move(i)) {}
    void Awake() override { g_events.push_back(id + ":Awake"); }
    void OnEnable() override { g_events.push_back(id + ":OnEnable"); }
    void Start() override { g_events.push_back(id + ":Start"); }
    void Update() override { g_events.push_back(id + ":Update"); }
    void FixedUpdate() override { g_events.push_back(id + ":FixedUpdate"); }
    void LateUpdate() override { g_events.push_back(id + ":LateUpdate"); }
    void OnDisable() override { g_events.push_back(id + ":OnDisable"); }
    void OnDestroy() override { g_events.push_back(id + ":OnDestroy"); }
};

class Lifecycle : public testing_support::EngineTest {
protected:
    // Drops what an earlier test in the same process left behind.
    Lifecycle() { g_events.clear(); }
    // Empties the list as it returns it, so each expectation covers only the calls since the
    // previous Take.
    std::vector<std::string> Take() {
        auto e = g_events;
        g_events.clear();
        return e;
    }
};

using V = std::vector<std::string>;

TEST_F(Lifecycle, ActiveObjectGetsCreationThenActivationPerComponent) {
    // Activation goes component by component: a is enabled before b is awake, so Awake of a cannot
    // count on b being ready. Start does wait for both, and both Starts come before the first
    // Update.
    eng::Template t{"T", [](Object& root) {
                        root.AddComponent<Recorder>("a");
                        root.AddComponent<Recorder>("b");
                    }};
    E().Instantiate(t);
    EXPECT_EQ(Take(), (V{"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable"}));
    Frame(0.01f);  // no fixed step yet
    EXPECT_EQ(Take(), (V{"a:Start", "b:Start", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectGetsCreationAtFirstActivation) {
    Object* made = nullptr;
    // Inside Build no callback runs yet, so the object can be switched off before its Awake. That
    // call then waits for the first activation and is not repeated by later ones.
    E().Build([&] {
        made = &E().CreateObject("o");
        made->AddComponent<Recorder>("a");
        made->SetActive(false);
    });
    EXPECT_TRUE(Take().empty());
    Frame();
    EXPECT_TRUE(Take().empty());
    made->SetActive(true);
    EXPECT_EQ(Take(), (V{"a:Awake", "a:OnEnable"}));
    made->SetActive(false);
    made->SetActive(true);
    EXPECT_EQ(Take(), (V{"a:OnDisable", "a:OnEnable"}));
}

TEST_F(Lifecycle, ParentActivationReachesEveryChild) {
    Object& parent = E().CreateObject("p");
    Object& child = E().CreateObject("c", &parent);
    Object& grandchild = E().CreateObject("g", &child);
    child.AddComponent<Recorder>("c");
    grandchild.AddComponent<Recorder>("g");
    // Throws away the creation calls, which are not the subject here.
    Take();
    // The parent's switch changes activeInHierarchy of everything below it but leaves each
    // activeSelf alone. OnDisable runs from the top down.
    parent.SetActive(false);
    EXPECT_FALSE(grandchild.activeInHierarchy());
    EXPECT_TRUE(grandchild.activeSelf());
    EXPECT_EQ(Take(), (V{"c:OnDisable", "g:OnDisable"}));
    Frame();
    EXPECT_TRUE(Take().empty());  // no per-frame calls while inactive
    // A child switched off by itself stays off when the parent comes back.
    grandchild.SetActive(false);
    parent.SetActive(true);
    EXPECT_EQ(Take(), (V{"c:OnEnable"}));
}

TEST_F(Lifecycle, DisabledBehaviourGetsNoPerFrameCall) {
    Object& o = E().CreateObject("o");
    auto& r = o.AddComponent<Recorder>("a");
    Frame();
    Take();
    // OnDisable comes from this call, not from the frame: the frame that follows adds neither
    // Update nor LateUpdate.
    r.SetEnabled(false);
    Frame();
    EXPECT_EQ(Take(), (V{"a:OnDisable"}));
    r.SetEnabled(true);
    EXPECT_EQ(Take(), (V{"a:OnEnable"}));
}

TEST_F(Lifecycle, StartRunsOnceBeforeFirstUpdateOnlyWhileActiveAndEnabled) {
    Object* made = nullptr;
    E().Build([&] {
        made = &E().CreateObject("o");
        made->AddComponent<Recorder>("a").SetEnabled(false);
    });
    EXPECT_EQ(Take(), (V{"a:Awake"}));  // creation runs even while disabled
    Frame();
    EXPECT_TRUE(Take().empty());
    // The earlier frame did not use up Start; it waits until the component is enabled and then
    // runs ahead of even the first FixedUpdate.
    made->GetComponent<Recorder>()->SetEnabled(true);
    Frame(0.01f);  // crosses the first fixed step at 0.02 s
    EXPECT_EQ(Take(), (V{"a:OnEnable", "a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
    // Switching the object off and on repeats OnDisable and OnEnable but not Start.
    made->SetActive(false);
    made->SetActive(true);
    Frame(0.01f);
    EXPECT_EQ(Take(), (V{"a:OnDisable", "a:OnEnable", "a:Update", "a:LateUpdate"}));
}

// A pooled object placed and then activated sees its new pose in OnEnable.
class PoseProbe : public eng::Behaviour {
public:
    eng::Vector3 seen;
    void OnEnable() override { seen = transform().position(); }
};

TEST_F(Lifecycle, ActivationInsideACallbackTakesEffectAtOnce) {
    Object& pooled = E().CreateObject("pooled");
    auto& probe = pooled.AddComponent<PoseProbe>();
    // AddComponent has already run OnEnable once at the old position, so only a second activation
    // can store the new one. Place first, activate afterwards: the other way round OnEnable would
    // see the old pose.
    pooled.SetActive(false);
    pooled.transform().SetPosition({3, 0, 4});
    pooled.SetActive(true);
    EXPECT_EQ(probe.seen, eng::Vector3(3, 0, 4));
}

TEST_F(Lifecycle, FrameOrder) {
    struct Probe : eng::Behaviour {
        void FixedUpdate() override { g_events.push_back("FixedUpdate"); }
        void Update() override {
            g_events.push_back("Update");
            // Schedules the work once, in the first frame. The invocation with no delay runs in
            // that same frame and is dropped by Take, while NextFrame resumes in the second, which
            // is why the expected list has "Routine" but no "Invocation".
            if (!armed) {
                armed = true;
                Invoke("inv", 0.0f, [] { g_events.push_back("Invocation"); });
                StartRoutine([]() -> eng::Task<> {
                    co_await eng::NextFrame{};
                    g_events.push_back("Routine");
                }());
            }
        }
        void LateUpdate() override { g_events.push_back("LateUpdate"); }
        void OnDestroy() override { g_events.push_back("OnDestroy"); }
        bool armed = false;
    };
    struct PhysicsProbe : eng::EngineSystem {
        // 0.02f times 100 rounds to 2 in float, so the cast yields 2 and not 1.
        void PhysicsStep(float dt) override { g_events.push_back("Physics " + std::to_string(static_cast<int>(dt * 100))); }
    };
    E().AddSystem<PhysicsProbe>();
    E().RegisterScene(5, "next", [](eng::Engine&) { g_events.push_back("SceneBuilt"); });
    E().sceneLoaded.AddListener(this, [](int i) { g_events.push_back("Loaded " + std::to_string(i)); });
    Object& o = E().CreateObject("o");
    o.AddComponent<Probe>();
    Frame(0.02f);
    Take();
    // Both calls are only requests. The object still gets its whole frame, is removed after
    // LateUpdate, and only then is the scene built and sceneLoaded raised.
    E().Destroy(o);
    E().LoadScene(5);
    Frame(0.02f);
    EXPECT_EQ(Take(), (V{"FixedUpdate", "Physics 2", "Update", "Routine", "LateUpdate", "OnDestroy", "SceneBuilt",
                         "Loaded 5"}));
}

TEST_F(Lifecycle, FirstFrameInvocationAfterUpdate) {
    struct Probe : eng::Behaviour {
        void Start() override {
            // A delay of zero does not mean at once: the callback waits until the Updates of this
            // frame are done.
            Invoke("x", 0.0f, [] { g_events.push_back("Invocation"); });
        }
        void Update() override { g_events.push_back("Update"); }
    };
    E().CreateObject("o").AddComponent<Probe>();
    Frame(0.01f);
    EXPECT_EQ(Take(), (V{"Update", "Invocation"}));
}

TEST_F(Lifecycle, FixedStepsFollowScaledTime) {
    struct Counter : eng::Behaviour {
        int fixed = 0;
        void FixedUpdate() override { ++fixed; }
    };
    auto& c = E().CreateObject("o").AddComponent<Counter>();
    // 60 frames of 1/60 s make 1 s, or 50 steps of 0.02 s. Scale 0 adds none, and one second at
    // scale 0.5 is 0.5 s of game time, or 25 more steps.
    Seconds(1.0, 1.0f / 60.0f);
    EXPECT_EQ(c.fixed, 50);
    E().SetTimeScale(0.0f);
    Seconds(1.0);
    EXPECT_EQ(c.fixed, 50);
    E().SetTimeScale(0.5f);
    Seconds(1.0);
    EXPECT_EQ(c.fixed, 75);
}

// [SECTION] Removal and weak references

TEST_F(Lifecycle, RemovalAtEndOfFrameWithCallbacksAndWeakRefs) {
    Object& parent = E().CreateObject("p");
    parent.AddComponent<Recorder>("p");
    Object& child = E().CreateObject("c", &parent);
    auto& rc = child.AddComponent<Recorder>("c");
    eng::WeakRef<Object> wp(parent);
    eng::WeakRef<Recorder> wc(rc);
    Frame();
    Take();
    E().Destroy(parent);
    EXPECT_TRUE(wp.IsAlive());  // still here until the frame ends
    // Short enough to bring no fixed step. The removed objects still get Update and LateUpdate;
    // then the whole tree is disabled before the first OnDestroy, so a parent's OnDestroy finds
    // its children disabled but not yet destroyed.
    Frame(0.001f);
    EXPECT_EQ(Take(), (V{"p:Update", "c:Update", "p:LateUpdate", "c:LateUpdate", "p:OnDisable", "c:OnDisable",
                         "p:OnDestroy", "c:OnDestroy"}));
    EXPECT_FALSE(wp);
    EXPECT_TRUE(wp.IsGone());
    EXPECT_EQ(wc.get(), nullptr);
    // Only the parent was passed to Destroy; the child went with it.
    EXPECT_EQ(E().objectCount(), 0u);
}

TEST_F(Lifecycle, DelayedRemovalAndComponentRemoval) {
    Object& o = E().CreateObject("o");
    auto& a = o.AddComponent<Recorder>("a");
    o.AddComponent<Recorder>("b");
    eng::WeakRef<Object> w(o);
    eng::WeakRef<Recorder> wa(a);
    Frame();
    // Removing a component leaves its object alive, and GetComponent then finds the next one of
    // the type.
    E().Destroy(a);
    Frame();
    EXPECT_FALSE(wa);
    EXPECT_TRUE(w);
    EXPECT_EQ(o.GetComponent<Recorder>()->id, "b");
    // Still there after 0.45 s, gone after 0.55 s. The margin on both sides keeps the test clear
    // of the exact frame.
    E().Destroy(o, 0.5f);
    Seconds(0.45);
    EXPECT_TRUE(w);
    Seconds(0.1);
    EXPECT_FALSE(w);
}

TEST_F(Lifecycle, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    struct Thrower : eng::Behaviour {
        void Update() override { throw std::runtime_error("Ad not found"); }
    };
    struct After : eng::Behaviour {
        int updates = 0;
        void Update() override { ++updates; }
    };
    E().CreateObject("Bad").AddComponent<Thrower>();
    auto& after = E().CreateObject("Good").AddComponent<After>();
    // The exception is caught around the single callback: the other object is updated in each
    // frame, and the throwing one is neither disabled nor removed, so three frames give three log
    // lines.
    Frames(3);
    EXPECT_EQ(after.updates, 3);
    EXPECT_EQ(log.Count("'Bad' in Update: Ad not found"), 3);
}

// [SECTION] Lookups, scenes, single instances

class Service : public eng::Behaviour, public eng::SingleInstance<Service> {
public:
    void Awake() override {
        // The first copy to claim becomes the instance. A later one gets false and must return
        // before doing any setup of its own.
        if (!ClaimInstance(this, true)) return;
    }
};

TEST_F(Lifecycle, SceneLoadKeepsSurvivorsAndReplacesTheRest) {
    E().RegisterScene(0, "A", [](eng::Engine& e) {
        e.CreateObject("service").AddComponent<Service>();
        e.CreateObject("a-only").SetTag("Enemy");
    });
    E().RegisterScene(1, "B", [](eng::Engine& e) {
        e.CreateObject("service").AddComponent<Service>();  // a later copy removes itself
        e.CreateObject("b-only");
    });
    int loads = 0;
    E().sceneLoaded.AddListener(this, [&](int) { ++loads; });
    // Loads without waiting for a frame, so the lookups right below already see scene A.
    E().LoadSceneNow(0);
    Service* first = Service::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(E().FindWithTag("Enemy"), nullptr);
    E().LoadScene(1);
    // An index that was not registered throws and leaves the pending request for scene 1
    // untouched, as the scene name "B" shows later.
    EXPECT_THROW(E().LoadScene(9), std::out_of_range);
    // Gives both the load and the removal of the second Service time to finish.
    Frame();
    Frame();
    EXPECT_EQ(Service::Instance(), first);
    EXPECT_EQ(E().FindObjectsOfType<Service>().size(), 1u);
    EXPECT_EQ(E().Find("a-only"), nullptr);
    EXPECT_NE(E().Find("b-only"), nullptr);
    EXPECT_EQ(E().activeSceneName(), "B");
    // One load for scene 0 and one for scene 1; the refused index raised nothing.
    EXPECT_EQ(loads, 2);
}

TEST_F(Lifecycle, LookupsByTypeRespectInactive) {
    Object& p = E().CreateObject("p");
    Object& c = E().CreateObject("c", &p);
    c.AddComponent<Recorder>("x");
    // Only the child is inactive. Lookups by type skip it unless true is passed, whether they
    // start at the engine or at the parent.
    c.SetActive(false);
    EXPECT_EQ(E().FindObjectOfType<Recorder>(), nullptr);
    EXPECT_NE(E().FindObjectOfType<Recorder>(true), nullptr);
    EXPECT_EQ(p.GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_NE(p.GetComponentInChildren<Recorder>(true), nullptr);
    // The search begins with the object itself: the component sits on c, and p has none.
    EXPECT_EQ(c.GetComponentInParent<Recorder>(true)->id, "x");
    // Finding a child by name works although the child is inactive.
    EXPECT_EQ(p.transform().Find("c"), &c.transform());
}

TEST_F(Lifecycle, ReparentingKeepsWorldPoseAndFollowsActivity) {
    Object& a = E().CreateObject("a");
    a.transform().SetPosition({10, 0, 0});
    a.transform().SetRotation(eng::Quaternion::Euler(0, 90, 0));
    Object& b = E().CreateObject("b");
    b.transform().SetPosition({10, 0, 5});
    b.AddComponent<Recorder>("b");
    // The world position is kept and the local one worked out anew. The offset from a is (0, 0,
    // 5); after the turn of 90 degrees a's right points along world -z, so the local x is -5.
    b.transform().SetParent(&a.transform());
    EXPECT_NEAR(b.transform().position().z, 5.0f, 1e-4f);
    EXPECT_NEAR(b.transform().localPosition().x, -5.0f, 1e-4f);  // a's right is world -z... local x along a's right
    Take();
    a.SetActive(false);
    EXPECT_EQ(Take(), (V{"b:OnDisable"}));
    // Leaving an inactive parent makes b active in the hierarchy again, so OnEnable comes straight
    // from this call.
    b.transform().SetParent(nullptr);
    EXPECT_EQ(Take(), (V{"b:OnEnable"}));
}

}  // namespace

namespace {

TEST_F(Lifecycle, SystemAddedWhileSystemsAreSteppedJoinsAtTheNextHook) {
    struct Late : eng::EngineSystem {
        int steps = 0;
        void PreUpdate() override { ++steps; }
    };
    struct Installer : eng::EngineSystem {
        void PhysicsStep(float) override {
            // The test for an existing one keeps later physics steps from adding a second Late.
            if (!eng::Engine::Current().GetSystem<Late>()) eng::Engine::Current().AddSystem<Late>();
            // Add enough to force the list to grow past its capacity.
            for (int i = 0; i < 16; ++i) eng::Engine::Current().AddSystem<eng::EngineSystem>();
        }
    };
    E().AddSystem<Installer>();
    // Exactly one fixed step, so Installer runs once in this frame. The list of systems is being
    // walked while it grows, so the walk must not depend on iterators or references that a
    // reallocation would break.
    Frame(0.02f);
    ASSERT_NE(E().GetSystem<Late>(), nullptr);
    EXPECT_EQ(E().GetSystem<Late>()->steps, 1);  // PreUpdate of the same frame is a later hook
}

}  // namespace
