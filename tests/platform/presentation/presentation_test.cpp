/*
 * Drives clips, particle effects and animator parameters through the fixture's engine and checks
 * how each changes as time passes. Each test adds one kind of component to a new object, starts
 * it, then advances the engine with Seconds or Frame before reading its state. The checks after
 * that depend on the order of those steps, because state such as a trigger lasts only until the
 * engine has advanced.
 */
#include <gtest/gtest.h>

#include "platform/presentation/animator.h"
#include "platform/presentation/clip_animation.h"
#include "platform/presentation/particle_effect.h"
#include "support/engine_fixture.h"

namespace {

class Presentation : public testing_support::EngineTest {};

TEST_F(Presentation, ClipPlaysForItsLengthThenStops) {
    auto& anim = E().CreateObject("chest").AddComponent<eng::ClipAnimation>();
    anim.AddClip("Open", 0.5f);
    anim.AddClip("Idle", 1.0f, true);
    EXPECT_TRUE(anim.Play("Open"));
    EXPECT_TRUE(anim.IsPlaying("Open"));
    Seconds(0.4);
    EXPECT_TRUE(anim.isPlaying());
    Seconds(0.2);
    EXPECT_FALSE(anim.isPlaying());
    anim.Play("Idle");
    // Three times the clip's 1.0 length, so only the loop flag given to AddClip keeps it playing.
    Seconds(3.0);
    EXPECT_TRUE(anim.IsPlaying("Idle"));  // loops
    EXPECT_FALSE(anim.Play("Missing"));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "no clip named 'Missing'"));
    EXPECT_EQ(anim.playCount("Open"), 1);
}

TEST_F(Presentation, ParticleEffectsFollowTheirClock) {
    struct Case {
        bool unscaled;
        float timeScale;
        bool stillPlaying;
    } cases[] = {{false, 1.0f, false}, {false, 0.0f, true}, {true, 0.0f, false}};
    for (const Case& c : cases) {
        auto& fx = E().CreateObject("fx").AddComponent<eng::ParticleEffect>();
        fx.duration = 0.3f;
        fx.useUnscaledTime = c.unscaled;
        // The scale belongs to the engine and carries over, so each case sets its own before
        // playing.
        E().SetTimeScale(c.timeScale);
        fx.Play();
        Seconds(0.5);
        EXPECT_EQ(fx.isPlaying(), c.stillPlaying) << "unscaled " << c.unscaled << " scale " << c.timeScale;
    }
}

TEST_F(Presentation, AnimatorTriggersAreConsumedAndRecorded) {
    auto& a = E().CreateObject("hero").AddComponent<eng::Animator>();
    a.SetTrigger("Die");
    a.SetBool("Run", true);
    a.SetLayerWeight(1, 2.0f);
    EXPECT_TRUE(a.IsTriggerSet("Die"));
    Frame();
    EXPECT_FALSE(a.IsTriggerSet("Die"));
    EXPECT_EQ(a.TriggerCount("Die"), 1);
    EXPECT_TRUE(a.GetBool("Run"));
    EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 1.0f);
}

// A pooled enemy sets triggers for a whole run: the history keeps only the latest,
// the counts stay exact.
TEST_F(Presentation, AnimatorHistoryIsBoundedAndCountsStayExact) {
    auto& a = E().CreateObject("enemy").AddComponent<eng::Animator>();
    // The last index, n - 1, must be odd for back() to be "Hit", so these expectations need an
    // even kHistoryLimit.
    const size_t n = eng::Animator::kHistoryLimit * 3;
    for (size_t i = 0; i < n; ++i) a.SetTrigger(i % 2 ? "Hit" : "Run");
    EXPECT_EQ(a.triggerHistory().size(), eng::Animator::kHistoryLimit);
    EXPECT_EQ(a.triggerHistory().back(), "Hit");
    EXPECT_EQ(a.TriggerCount("Hit"), static_cast<int>(n / 2));
    EXPECT_EQ(a.TriggerCount("Run"), static_cast<int>(n / 2));
}

}  // namespace
