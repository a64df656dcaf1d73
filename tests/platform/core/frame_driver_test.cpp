/*
 * Drives whole engine frames and checks what the driver promises around them: how it treats bad
 * frame times, which engine is current when several exist, who hears application events, and in
 * which order queued work runs inside a frame. Most tests use the engine owned by the fixture and
 * read its clocks or a list filled by callbacks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "support/engine_fixture.h"

namespace {

class FrameDriver : public testing_support::EngineTest {};

TEST_F(FrameDriver, BadFrameTimesNeitherHangNorPoisonTheClocks) {
    // With a step of zero, below zero or NaN the run would not get nearer to its end, so it is
    // refused before any frame; the count of 3 below includes only the single frames.
    for (float bad : {0.0f, -0.1f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_THROW(E().RunSeconds(1.0, bad), std::invalid_argument) << bad;
    E().SetTimeScale(1.0f);
    // A single bad frame is still counted, but adds no time to either clock.
    for (float bad : {-0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        Frame(bad);
    EXPECT_EQ(E().time().frameCount, 3);
    EXPECT_EQ(E().time().time, 0.0);
    EXPECT_EQ(E().time().unscaledTime, 0.0);
    Seconds(0.5);
    EXPECT_NEAR(E().time().time, 0.5, 1e-4);
    EXPECT_TRUE(std::isfinite(E().time().unscaledTime));
}

}  // namespace

// No fixture here, since its own engine would keep CurrentOrNull from reaching null. Destroying an
// engine that is not current changes nothing; destroying the current one hands over to the newest
// still alive, here b after c.
TEST(EngineLifetimes, TheCurrentEngineIsAlwaysALiveOne) {
    // Replacing an engine builds the new one before the old one goes.
    auto a = std::make_unique<eng::Engine>();
    auto b = std::make_unique<eng::Engine>();
    auto c = std::make_unique<eng::Engine>();
    EXPECT_EQ(eng::Engine::CurrentOrNull(), c.get());
    a.reset();
    EXPECT_EQ(eng::Engine::CurrentOrNull(), c.get());
    c.reset();
    EXPECT_EQ(eng::Engine::CurrentOrNull(), b.get());
    b.reset();
    EXPECT_EQ(eng::Engine::CurrentOrNull(), nullptr);
    EXPECT_THROW(eng::Engine::Current(), std::logic_error);
}

namespace {

TEST_F(FrameDriver, AppEventsReachLiveBehavioursAndQuitEndsTheRun) {
    struct Listener : eng::Behaviour {
        std::vector<std::string> seen;
        void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
        void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
        void OnApplicationQuit() override { seen.push_back("quit"); }
    };
    auto& live = E().CreateObject("live").AddComponent<Listener>();
    auto& disabled = E().CreateObject("disabled").AddComponent<Listener>();
    // Neither a disabled component nor one on an inactive object hears the events, not even the
    // quit.
    disabled.SetEnabled(false);
    eng::Object& hidden = E().CreateObject("hidden");
    auto& inactive = hidden.AddComponent<Listener>();
    Frame();
    hidden.SetActive(false);
    int quits = 0;
    E().onQuit.AddListener(this, [&] { ++quits; });
    E().SendApplicationPause(true);
    E().SendApplicationPause(false);
    E().SendApplicationFocus(false);
    E().Quit();
    E().Quit();  // once only
    // Read after Quit, so the two runs below must return without a single frame.
    long long before = E().time().frameCount;
    Frames(5);
    Seconds(1.0);
    EXPECT_EQ(live.seen, (std::vector<std::string>{"pause", "resume", "blur", "quit"}));
    EXPECT_TRUE(disabled.seen.empty());
    EXPECT_TRUE(inactive.seen.empty());
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(E().time().frameCount, before);  // the driver stops once quit was asked for
}

}  // namespace

namespace {

TEST_F(FrameDriver, PostedWorkThenRoutinesThenInvocationsWithinOneFrame) {
    struct Host : eng::Behaviour {};
    auto& host = E().CreateObject("host").AddComponent<Host>();
    std::vector<std::string> order;
    // Scheduled in the opposite order, all due in the same frame.
    host.Invoke("inv", 0.05f, [&] { order.push_back("invocation"); });
    // The coroutine reaches order through the closure, not through a copy of its own, so the
    // lambda needs a name that outlives the last Frame.
    auto routine = [&]() -> eng::Task<> {
        co_await eng::WaitForSeconds{0.05f};
        order.push_back("routine");
    };
    host.StartRoutine(routine());
    Frames(2);
    // Shows that neither delay has run out yet, so the next frame is the one where the three meet.
    ASSERT_TRUE(order.empty());
    E().PostToMainThread([&] { order.push_back("posted"); });
    Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "routine", "invocation"}));
}

}  // namespace
