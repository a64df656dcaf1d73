/*
 * Drives the engine frame by frame to check delayed calls and coroutine routines: which clock they
 * follow, in what order they run and what ends them. Most work is started on one host behaviour,
 * and the tests then advance time and look at counters. Callbacks and routines hold references to
 * those local counters, so pending work must end before the locals do.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/engine.h"
#include "support/engine_fixture.h"

namespace {

class Timers : public testing_support::EngineTest {
protected:
    // An empty behaviour, there only to own invocations and routines.
    struct Host : eng::Behaviour {};
    // The engine comes from the base fixture, so it exists before host is bound. Once a test
    // destroys the host's object, the reference must not be used again.
    Timers() : host(E().CreateObject("host").AddComponent<Host>()) {}
    Host& host;
};

TEST_F(Timers, InvocationsRunOnScaledTime) {
    struct Case {
        const char* what;
        float timeScale;
        double run;
        int expected;
    } cases[] = {
        {"scale 1: due after its delay", 1.0f, 1.05, 1},
        {"scale 1: not before", 1.0f, 0.95, 0},
        {"scale 0: frozen", 0.0f, 5.0, 0},
        {"scale 2: twice as fast", 2.0f, 0.55, 1},
    };
    // At scale 2 a run of 0.55 seconds counts as 1.1, which is past the delay of 1.
    for (const Case& c : cases) {
        int fired = 0;
        E().SetTimeScale(c.timeScale);
        host.Invoke("once", 1.0f, [&] { ++fired; });
        Seconds(c.run);
        EXPECT_EQ(fired, c.expected) << c.what;
        // The rows that do not fire leave an entry pointing at this row's counter; it must go
        // before the counter does.
        host.CancelInvoke();
    }
}

TEST_F(Timers, RealtimeInvocationIgnoresThePause) {
    int fired = 0;
    E().SetTimeScale(0.0f);
    // The last argument puts the call on real time, so scale 0 does not hold it back.
    E().Invoke("realtime", 0.5f, [&] { ++fired; }, true);
    Seconds(0.6);
    EXPECT_EQ(fired, 1);
}

TEST_F(Timers, RepeatingAndCancelByName) {
    int a = 0, b = 0;
    host.InvokeRepeating("a", 0.0f, 0.25f, [&] { ++a; });
    host.InvokeRepeating("b", 0.5f, 0.5f, [&] { ++b; });
    EXPECT_TRUE(host.IsInvoking("a"));
    // The extra hundredth puts the calls due at 1.0 clearly inside the run.
    Seconds(1.01);
    EXPECT_EQ(a, 5);  // 0, 0.25, 0.5, 0.75, 1.0
    EXPECT_EQ(b, 2);  // 0.5, 1.0
    host.CancelInvoke("a");
    EXPECT_FALSE(host.IsInvoking("a"));
    EXPECT_TRUE(host.IsInvoking("b"));
    Seconds(1.0);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 4);
}

TEST_F(Timers, LongFrameCatchesUpRepeatsAndKeepsOrder) {
    std::vector<std::string> order;
    host.InvokeRepeating("tick", 0.1f, 0.1f, [&] { order.push_back("tick"); });
    host.Invoke("late", 0.25f, [&] { order.push_back("late"); });
    // One frame spans the due times 0.1, 0.2, 0.25 and 0.3. Repeats count from their due time, not
    // from the frame's end, and both entries are merged by due time, so "late" falls between the
    // second and third tick.
    Frame(0.3f);
    EXPECT_EQ(order, (std::vector<std::string>{"tick", "tick", "late", "tick"}));
}

TEST_F(Timers, InvocationsKeepRunningWhileInactiveAndEndWithTheBehaviour) {
    int fired = 0;
    host.InvokeRepeating("r", 0.1f, 0.1f, [&] { ++fired; });
    host.gameObject().SetActive(false);
    // Due at 0.1, 0.2 and 0.3, so three calls although the object is inactive.
    Seconds(0.35);
    EXPECT_EQ(fired, 3);
    E().Destroy(host.gameObject());
    Seconds(0.5);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(E().pendingInvocationCount(), 0u);
}

// [SECTION] Routines

eng::Task<> WaitThenMark(std::vector<std::string>& log, float seconds, bool realtime) {
    // The suspended routine keeps a reference to log, so the caller's vector has to outlive it.
    log.push_back("begin");
    if (realtime)
        co_await eng::WaitForSecondsRealtime{seconds};
    else
        co_await eng::WaitForSeconds{seconds};
    log.push_back("end");
}

TEST_F(Timers, RoutineWaitsFollowTheirClock) {
    struct Case {
        bool realtime;
        float timeScale;
        bool endsAfterOneSecond;
    } cases[] = {{false, 1.0f, true}, {false, 0.0f, false}, {true, 0.0f, true}, {true, 1.0f, true}};
    for (const Case& c : cases) {
        std::vector<std::string> log;
        E().SetTimeScale(c.timeScale);
        host.StartRoutine(WaitThenMark(log, 0.5f, c.realtime));
        EXPECT_EQ(log, std::vector<std::string>{"begin"});  // runs at once up to its first wait
        Seconds(1.0);
        EXPECT_EQ(log.size() == 2, c.endsAfterOneSecond) << "realtime " << c.realtime << " scale " << c.timeScale;
        // The row with scaled time at scale 0 is still waiting here and would otherwise keep a
        // reference to this row's log.
        host.StopAllRoutines();
    }
}

TEST_F(Timers, NextFrameAndNestedTasksWithValues) {
    std::vector<long long> frames;
    // The captures live in the lambda object, not in the coroutine, so a capturing lambda has to
    // stay alive for as long as its task runs.
    auto inner = [&]() -> eng::Task<int> {
        co_await eng::NextFrame{};
        frames.push_back(E().time().frameCount);
        co_return 41;
    };
    int got = 0;
    auto outer = [&]() -> eng::Task<> {
        frames.push_back(E().time().frameCount);
        // Awaiting a nested task costs no frame of its own: inner records the frame right after
        // the one outer started in.
        int v = co_await inner();
        got = v + 1;
    };
    host.StartRoutine(outer());
    Frames(3);
    EXPECT_EQ(got, 42);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], frames[0] + 1);
}

TEST_F(Timers, RoutineEndsWhenItsObjectIsDeactivatedOrRemoved) {
    int steps = 0;
    auto loop = [&]() -> eng::Task<> {
        for (;;) {
            ++steps;
            co_await eng::NextFrame{};
        }
    };
    host.StartRoutine(loop());
    Frames(2);
    // One step at the start and one for each of the two frames.
    EXPECT_EQ(steps, 3);
    host.SetEnabled(false);  // disabling alone does not stop it
    Frames(1);
    EXPECT_EQ(steps, 4);
    host.gameObject().SetActive(false);
    Frames(3);
    EXPECT_EQ(steps, 4);
    // The routine is ended, not paused, so switching the object on again finds nothing to resume.
    EXPECT_EQ(E().activeRoutineCount(), 0u);
    host.gameObject().SetActive(true);
    EXPECT_FALSE(host.StartRoutine(loop()).id == 0);
    E().Destroy(host.gameObject());
    Frames(3);
    EXPECT_EQ(E().activeRoutineCount(), 0u);
}

TEST_F(Timers, RoutineOnInactiveObjectIsRefusedWithAWarning) {
    host.gameObject().SetActive(false);
    auto r = host.StartRoutine([]() -> eng::Task<> { co_return; }());
    EXPECT_FALSE(r);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "inactive"));
}

TEST_F(Timers, FutureCompletedFromAnotherThreadResumesOnTheMainThread) {
    eng::Promise<std::string> promise;
    std::thread::id resumedOn;
    std::string value;
    auto waiter = [&]() -> eng::Task<> {
        value = co_await promise.GetFuture();
        resumedOn = std::this_thread::get_id();
    };
    host.StartRoutine(waiter());
    // The worker only posts the work; SetValue itself runs on the main thread during the next
    // frame. Joining first makes sure the post has arrived before the checks.
    std::thread worker([&] { E().PostToMainThread([&] { promise.SetValue("hello"); }); });
    worker.join();
    EXPECT_TRUE(value.empty());  // nothing runs until the next frame
    Frame();
    EXPECT_EQ(value, "hello");
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST_F(Timers, ExceptionInARoutineIsLogged) {
    auto bad = []() -> eng::Task<> {
        // Waiting one frame moves the throw out of StartRoutine and into the engine's own resume.
        co_await eng::NextFrame{};
        throw std::runtime_error("Problem in getting time from internet");
    };
    host.StartRoutine(bad());
    Frames(2);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "'host' in routine: Problem in getting time from internet"));
    EXPECT_EQ(E().activeRoutineCount(), 0u);
}

TEST_F(Timers, StoppingARoutineFromInsideItself) {
    eng::RoutineHandle self;
    int after = 0;
    auto r = [&]() -> eng::Task<> {
        // The body starts running inside StartRoutine, before self is assigned. This wait lets the
        // handle be set before StopRoutine reads it.
        co_await eng::NextFrame{};
        host.StopRoutine(self);
        // The stop does not cut the running code short; the routine gets as far as this wait and
        // is not resumed from it.
        co_await eng::NextFrame{};
        ++after;
    };
    self = host.StartRoutine(r());
    Frames(4);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(E().activeRoutineCount(), 0u);
}

}  // namespace

namespace {

TEST_F(Timers, ManyDueAtOnceKeepTheirOrderAndZeroDelayChainsRunTheSameFrame) {
    std::vector<int> order;
    // Added in reverse of their due order: i = 0 is due at 0.5299 and i = 299 at 0.5. Running them
    // in the order added would fail the check below.
    for (int i = 0; i < 300; ++i) host.Invoke("n", 0.5f + static_cast<float>(299 - i) * 1e-4f, [&order, i] { order.push_back(i); });
    int chained = 0;
    // "next" is added while due calls are being run and is due at once, so it must run in this
    // same frame and leave nothing pending.
    host.Invoke("chain", 0.5f, [&] { host.Invoke("next", 0.0f, [&] { ++chained; }); });
    Frame(0.3f);
    EXPECT_TRUE(order.empty());
    Frame(0.3f);  // all 300 fall due in this one frame
    ASSERT_EQ(order.size(), 300u);
    for (size_t k = 0; k < order.size(); ++k) EXPECT_EQ(order[k], 299 - static_cast<int>(k));  // earliest due first
    EXPECT_EQ(chained, 1);
    EXPECT_EQ(E().pendingInvocationCount(), 0u);
}

}  // namespace
