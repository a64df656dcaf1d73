/*
 * Checks that an event keeps a predictable list of callbacks while listeners are added, removed,
 * destroyed, throw, or raise it again. The fixture owns one event and one result vector; each
 * Listener component gets pointers to both and subscribes in Awake with itself as owner. Invoke
 * then writes into the vector, so its contents show who was called, in which order and with what
 * value.
 */
#include "platform/core/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "support/engine_fixture.h"

namespace {

using eng::Object;

// Listens to a shared event while it lives.
struct Listener : eng::Behaviour {
    eng::Event<int>* source = nullptr;
    std::vector<int>* heard = nullptr;
    void Awake() override {
        // Passing this as owner ties the callback to the component's life. Adding the id makes one
        // number show both sides: raise 1 heard by id 100 gives 101.
        source->AddListener(this, [this](int v) { heard->push_back(v + id); });
    }
    int id = 0;
};

class EventTest : public testing_support::EngineTest {
protected:
    eng::Event<int> ev;
    std::vector<int> heard;
    Listener& Make(int id) {
        Object& o = E().CreateObject("Listener" + std::to_string(id));
        // Build holds Awake back until the lambda has returned. Without it AddComponent would run
        // Awake at once, while source is still null.
        E().Build([&] {
            auto& l = o.AddComponent<Listener>();
            l.source = &ev;
            l.heard = &heard;
            l.id = id;
        });
        return *o.GetComponent<Listener>();
    }
};

TEST_F(EventTest, AComponentsListenerEndsWithItsOwnerEvenIfNeverRemoved) {
    Listener& a = Make(100);
    Make(200);
    ev.Invoke(1);
    EXPECT_EQ(heard, (std::vector<int>{101, 201}));

    // From the moment removal begins (inside the removal callbacks too) it is silent.
    E().Destroy(a.gameObject());
    ev.Invoke(2);  // still in the scene until the end of the frame
    Frame();
    ev.Invoke(3);
    EXPECT_EQ(heard, (std::vector<int>{101, 201, 102, 202, 203}));
    EXPECT_EQ(ev.ListenerCount(), 1u);

    struct RaisesWhenRemoved : eng::Behaviour {
        eng::Event<int>* source = nullptr;
        void OnDestroy() override { source->Invoke(4); }
    };
    Listener& c = Make(300);
    // The source can be set after AddComponent here because only OnDestroy uses it. Both
    // components sit on the object being removed, so the raise happens in the middle of that
    // removal.
    c.gameObject().AddComponent<RaisesWhenRemoved>().source = &ev;
    E().Destroy(c.gameObject());
    heard.clear();
    Frame();
    EXPECT_EQ(heard, (std::vector<int>{204})) << "a leaving listener is not called from its own removal";
}

TEST_F(EventTest, AThrowingListenerIsLoggedWithItsObjectAndTheOthersStillRun) {
    Listener& quiet = Make(0);
    eng::Event<int> broken;
    // The owner supplies the object name "Listener0" in the logged error; the callback below has
    // no owner.
    broken.AddListener(&quiet, [](int) { throw std::runtime_error("bad wiring"); });
    std::vector<int> after;
    broken.AddListener([&after](int v) { after.push_back(v); });
    broken.Invoke(7);
    EXPECT_EQ(after, std::vector<int>{7});
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "'Listener0' in event listener: bad wiring"));
}

TEST_F(EventTest, ARaiseCallsTheListenersItBeganWith) {
    std::vector<std::string> calls;
    eng::Event<> e;
    // Only the address matters, as the owner that RemoveListener looks for.
    int key = 0;
    e.AddListener(&key, [&] {
        calls.push_back("first");
        e.RemoveListener(&key, "second");          // removed during the raise: still called now
        e.AddListener(&key, [&] { calls.push_back("late"); });  // added: from the next raise
    });
    e.AddListener(&key, [&] { calls.push_back("second"); }, "second");
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    e.RemoveListener(&key);  // the most recent unnamed one: "late"
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));

    // A nested raise sees the same list; the outer one is unaffected by its changes.
    eng::Event<int> n;
    std::vector<int> seen;
    // The outer raise began with one listener, so the added one hears only the nested raise: 0,
    // then 1 and 101, but no 100. The depth test stops the recursion.
    n.AddListener(&key, [&](int depth) {
        seen.push_back(depth);
        if (depth == 0) {
            n.AddListener(&seen, [&](int d) { seen.push_back(100 + d); });
            n.Invoke(1);
        }
    });
    n.Invoke(0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 101}));
}

TEST_F(EventTest, CopiesShareNothingThatChanges) {
    int key = 0;
    std::vector<int> calls;
    eng::Event<int> a;
    a.AddListener(&key, [&](int v) { calls.push_back(v); });
    // The copy takes over the listener present now; the one added next belongs to b alone, so
    // raising a gives 1 and raising b gives 2 and -2.
    eng::Event<int> b = a;
    b.AddListener(&key, [&](int v) { calls.push_back(-v); });
    a.Invoke(1);
    b.Invoke(2);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, -2}));
    EXPECT_EQ(a.ListenerCount(), 1u);
}

}  // namespace
