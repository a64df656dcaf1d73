// Removal paths that once left the engine holding a freed object: work scheduled from
// removal callbacks, re-parenting across a removal, removals asked for while a scene
// unloads, duplicates of single objects, scene loads from inside a callback.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/single_instance.h"
#include "support/engine_fixture.h"

using eng::Object;

namespace {

class RemovalSafety : public testing_support::EngineTest {};

// Schedules work on `target` (itself when null) from its removal callback.
class LateScheduler : public eng::Behaviour {
public:
    eng::Behaviour* target = nullptr;
    int fired = 0;
    void OnDestroy() override {
        eng::Behaviour* t = target ? target : this;
        t->Invoke("late", 0.1f, [this] { ++fired; });
        t->InvokeRepeating("tick", 0.0f, 0.05f, [this] { ++fired; });
    }
};

TEST_F(RemovalSafety, WorkScheduledFromARemovalCallbackIsDropped) {
    struct Case {
        const char* name;
        bool onSibling;  // the second component schedules on the first, already cancelled
        bool componentOnly;
    };
    for (const Case& c : {Case{"self, object removed", false, false}, Case{"sibling, object removed", true, false},
                          Case{"self, component removed", false, true}}) {
        SCOPED_TRACE(c.name);
        Object& o = E().CreateObject("o");
        auto& first = o.AddComponent<LateScheduler>();
        LateScheduler* scheduler = &first;
        if (c.onSibling) {
            auto& second = o.AddComponent<LateScheduler>();
            second.target = &first;
            first.target = &second;  // the first schedules on the second, cancelled after it
            scheduler = &second;
        }
        Frame();
        if (c.componentOnly)
            E().Destroy(*scheduler);
        else
            E().Destroy(o);
        Frames(2);  // cancelled entries leave the list in the next invocation phase
        EXPECT_EQ(E().pendingInvocationCount(), 0u);
        Seconds(0.5);  // a surviving entry would call into the freed behaviour
        if (c.componentOnly) E().Destroy(o);
        Frame();
    }
}

TEST_F(RemovalSafety, ReparentingAcrossARemovalIsRefused) {
    // A removal callback that puts a live object under the leaving tree, and one that
    // moves a leaving child under a live object: either would leave a live transform
    // pointing at a freed one.
    struct Adopter : eng::Behaviour {
        eng::Transform* other = nullptr;
        bool intoSelf = true;
        void OnDestroy() override {
            if (intoSelf)
                other->SetParent(&transform());
            else
                transform().SetParent(other);
        }
    };
    for (bool intoSelf : {true, false}) {
        SCOPED_TRACE(intoSelf ? "live object put under the leaving one" : "leaving child put under a live one");
        Object& live = E().CreateObject("live");
        Object& leaving = E().CreateObject("leaving");
        Object& child = E().CreateObject("child", &leaving);
        auto& a = child.AddComponent<Adopter>();
        a.other = &live.transform();
        a.intoSelf = intoSelf;
        eng::WeakRef<Object> wl(live);
        int refusals = log.Count("SetParent");
        E().Destroy(leaving);
        Frame();
        ASSERT_TRUE(wl);
        EXPECT_EQ(live.transform().parent(), nullptr);
        EXPECT_EQ(live.transform().childCount(), 0);
        live.transform().SetPosition({1, 2, 3});
        EXPECT_EQ(live.transform().position().y, 2.0f);
        EXPECT_EQ(log.Count("SetParent"), refusals + 1);
        E().Destroy(live);
        Frame();
    }
}

class Keeper : public eng::Behaviour {
public:
    eng::WeakRef<Object> victim;
    void OnDestroy() override {
        if (Object* v = victim.get()) engine().Destroy(*v);
    }
};

TEST_F(RemovalSafety, RemovalsAskedForDuringASceneChangeAreCarriedOut) {
    // Removal asked for by a leaving object's callback, and one asked for just before
    // an immediate load: the surviving target must still go.
    Object& survivor = E().CreateObject("survivor");
    E().DontDestroyOnLoad(survivor);
    Object& other = E().CreateObject("other");
    E().DontDestroyOnLoad(other);
    eng::WeakRef<Object> ws(survivor), wo(other);
    E().RegisterScene(0, "A", [&](eng::Engine& e) { e.CreateObject("a").AddComponent<Keeper>().victim = survivor; });
    E().RegisterScene(1, "B", [](eng::Engine& e) { e.CreateObject("b"); });
    E().LoadSceneNow(0);
    E().LoadScene(1);
    Frame();
    Frame();
    EXPECT_FALSE(ws);
    E().Destroy(other);
    E().LoadSceneNow(0);
    Frame();
    EXPECT_FALSE(wo);
}

class Unique : public eng::Behaviour, public eng::SingleInstance<Unique> {
public:
    int* starts = nullptr;
    int* updates = nullptr;
    void Awake() override { ClaimInstance(this, true); }
    void Start() override { ++*starts; }
    void Update() override { ++*updates; }
};

TEST_F(RemovalSafety, ALaterCopyOfASingleObjectNeverStarts) {
    int starts = 0, updates = 0;
    auto build = [&](eng::Engine& e) {
        auto& u = e.CreateObject("unique").AddComponent<Unique>();
        u.starts = &starts;
        u.updates = &updates;
    };
    E().RegisterScene(0, "A", build);
    E().RegisterScene(1, "B", build);
    E().LoadSceneNow(0);
    Frame();
    E().LoadScene(1);
    Frames(3);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(updates, 4);  // the first copy only
    EXPECT_EQ(E().FindObjectsOfType<Unique>().size(), 1u);
}

// The single instance is the engine's: another engine running meanwhile has none of
// its own until one claims it, and the first engine's comes back when it is current.
TEST_F(RemovalSafety, ASingleObjectIsSingleInItsOwnEngine) {
    int starts = 0, updates = 0;
    Unique& first = E().CreateObject("unique").AddComponent<Unique>();
    EXPECT_EQ(Unique::Instance(), &first);
    {
        eng::Engine next;
        EXPECT_EQ(Unique::Instance(), nullptr);
        Unique& second = next.CreateObject("unique").AddComponent<Unique>();
        second.starts = &starts;
        second.updates = &updates;
        EXPECT_EQ(Unique::Instance(), &second) << "claimed in its own engine, not removed as a copy";
        next.Tick(kFrame);
        EXPECT_EQ(starts, 1);
    }
    EXPECT_EQ(Unique::Instance(), &first);
}

TEST_F(RemovalSafety, ImmediateSceneLoadFromACallbackIsRefused) {
    // Loading at once from inside a frame would free objects the frame is walking.
    struct Loader : eng::Behaviour {
        void Update() override { engine().LoadSceneNow(1); }
    };
    struct Counter : eng::Behaviour {
        int updates = 0;
        void Update() override { ++updates; }
    };
    E().RegisterScene(1, "B", [](eng::Engine& e) { e.CreateObject("b"); });
    E().CreateObject("loader").AddComponent<Loader>();
    auto& after = E().CreateObject("after").AddComponent<Counter>();
    Frame();
    EXPECT_EQ(after.updates, 1);
    EXPECT_EQ(log.Count("'loader' in Update: LoadSceneNow"), 1);
    EXPECT_EQ(E().Find("b"), nullptr);
}

TEST_F(RemovalSafety, AThrowingSystemDoesNotAbortShutdown) {
    struct Grumpy : eng::EngineSystem {
        void OnSceneUnloading() override { throw std::runtime_error("unload failed"); }
    };
    E().AddSystem<Grumpy>();
    E().CreateObject("o");
    engine.reset();
    EXPECT_EQ(log.Count("unload failed"), 1);
}

}  // namespace

namespace {

TEST_F(RemovalSafety, ARoutineStoppedByItsOwnWaitConditionIsNotResumed) {
    struct Host : eng::Behaviour {};
    Object& o = E().CreateObject("host");
    auto& host = o.AddComponent<Host>();
    bool resumed = false;
    int checks = 0;
    auto routine = [&]() -> eng::Task<> {
        co_await eng::WaitUntil{[&] {
            // The second check (in the routine phase) deactivates the routine's own object.
            if (++checks == 2) o.SetActive(false);
            return checks >= 2;
        }};
        resumed = true;
    };
    host.StartRoutine(routine());
    Frames(2);
    EXPECT_EQ(checks, 2);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(E().activeRoutineCount(), 0u);
}

}  // namespace
