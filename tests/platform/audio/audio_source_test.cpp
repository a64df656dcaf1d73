/*
 * Runs an AudioSource through frames of a chosen length and checks both its own state and the
 * calls that reach the audio back end. The fixture gives a recording back end to the AudioSystem
 * and keeps a raw pointer to it, so a test can compare call strings after playing, pausing or
 * destroying. Tests step time by hand, which lets them name the exact frame on which a clip has to
 * end.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/object.h"
#include "support/engine_fixture.h"

namespace {

// A back end that records what the sources asked of it.
class RecordingBackend : public eng::AudioBackend {
public:
    // One string per call, in the order received. Creating a voice is not recorded, so the list of
    // a test that plays begins with a start.
    std::vector<std::string> calls;
    std::string name() const override { return "recording"; }
    bool isAudible() const override { return false; }
    // Voice numbers begin at 1 and are not reused, so the first voice of a test is the 1 in
    // strings such as "start 1 c".
    int CreateVoice() override { return ++voices; }
    void DestroyVoice(int v) override { calls.push_back("destroy " + std::to_string(v)); }
    void Start(int v, const eng::AudioClipRef& c, float, const eng::VoiceParams& p) override {
        calls.push_back("start " + std::to_string(v) + " " + c->name() + (p.loop ? " loop" : ""));
    }
    void Pause(int v) override { calls.push_back("pause " + std::to_string(v)); }
    void Resume(int v) override { calls.push_back("resume " + std::to_string(v)); }
    void Stop(int v) override { calls.push_back("stop " + std::to_string(v)); }
    void SetParams(int v, const eng::VoiceParams& p) override {
        // std::to_string prints six decimals, so a volume of 0.25 is recorded as 0.250000.
        calls.push_back("params " + std::to_string(v) + " " + std::to_string(p.volume));
    }
    int voices = 0;
};

// A mono clip of `seconds` at 1000 Hz, so lengths are exact in frames of 1/100 s.
eng::AudioClipRef Clip(const char* name, float seconds) {
    // The cast cuts to a whole number of samples: 0.30 s gives 300, and one frame of 0.01 s plays
    // 10 of them at pitch 1.
    return std::make_shared<eng::AudioClip>(name, std::vector<float>(static_cast<size_t>(seconds * 1000.0f), 0.5f), 1000);
}

class AudioSourceTest : public testing_support::EngineTest {
protected:
    static constexpr float kDt = 0.01f;
    AudioSourceTest() {
        auto b = std::make_unique<RecordingBackend>();
        // Taken before the move, because the unique_ptr is empty afterwards. The pointer is good
        // only while the system keeps the back end.
        backend = b.get();
        E().AddSystem<eng::AudioSystem>(std::move(b));
        object = &E().CreateObject("speaker");
        source = &object->AddComponent<eng::AudioSource>();
    }
    RecordingBackend* backend = nullptr;
    eng::Object* object = nullptr;
    eng::AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, NonLoopingClipEndsByItselfAfterLengthOverPitch) {
    // Parameters: clip length, pitch, frames of 0.01 s until it stops.
    struct Case {
        float length, pitch;
        int frames;
    };
    // Frames are length / pitch / 0.01: 0.30 s at pitch 0.5 lasts 0.6 s, so 60 frames. The cases
    // share one source, so they also show that it can play again after a natural end.
    for (Case c : {Case{0.10f, 1.0f, 10}, Case{0.10f, 2.0f, 5}, Case{0.30f, 0.5f, 60}}) {
        SCOPED_TRACE(testing::Message() << c.length << " s at pitch " << c.pitch);
        source->SetClip(Clip("c", c.length));
        source->SetPitch(c.pitch);
        source->Play();
        // Stopping one frame short pins the end to a single frame: the clip must still play here
        // and be over after the next one.
        Frames(c.frames - 1, kDt);
        EXPECT_TRUE(source->isPlaying());
        Frame(kDt);
        EXPECT_FALSE(source->isPlaying());
        EXPECT_EQ(source->state(), eng::AudioSource::State::Stopped);
        EXPECT_FLOAT_EQ(source->time(), 0.0f);
    }
}

TEST_F(AudioSourceTest, LoopWrapsAndKeepsPlaying) {
    source->SetClip(Clip("loop", 0.10f));
    source->SetLoop(true);
    source->Play();
    // 25 frames are 0.25 s, two and a half passes over the 0.10 s clip, so the position ends at
    // 0.05 s.
    Frames(25, kDt);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.05f, 1e-4f);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnPauseGoesOn) {
    source->SetClip(Clip("c", 0.10f));
    source->Play();
    Frames(4, kDt);
    source->Pause();
    // Five times the clip length, so a position that crept on during the pause would show.
    Frames(50, kDt);
    EXPECT_TRUE(source->isPaused());
    EXPECT_FALSE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.04f, 1e-5f);
    source->UnPause();
    // 4 frames before the pause and 5 after it make 9 of the clip's 10, so the next frame ends it.
    Frames(5, kDt);
    EXPECT_TRUE(source->isPlaying());
    Frame(kDt);
    EXPECT_FALSE(source->isPlaying());
    // Voice 1 serves the whole run, and the natural end reaches the back end as a stop too.
    EXPECT_EQ(backend->calls, (std::vector<std::string>{"start 1 c", "pause 1", "resume 1", "stop 1"}));
}

TEST_F(AudioSourceTest, SoundGoesOnWhileTimeIsStopped) {
    E().SetTimeScale(0.0f);
    source->SetClip(Clip("c", 0.05f));
    source->Play();
    // Five frames of 0.01 s use up the 0.05 s clip although the time scale is 0, so audio must
    // advance by unscaled time.
    Frames(5, kDt);
    EXPECT_FALSE(source->isPlaying());
}

// Plays its source in the physics step, which comes before the audio advance.
class PlaysInFixedUpdate : public eng::Behaviour {
public:
    void FixedUpdate() override {
        // The flag keeps later physics steps, including a second one in the same frame, from
        // calling Play again.
        if (!done) GetComponent<eng::AudioSource>()->Play();
        done = true;
    }
    bool done = false;
};

TEST_F(AudioSourceTest, ASoundStartedDuringAFrameBeginsToAdvanceTheFrameAfter) {
    source->SetClip(Clip("c", 1.0f));
    object->AddComponent<PlaysInFixedUpdate>();
    Frame(0.02f);
    // Shows that FixedUpdate ran within this frame; without that, the time of 0 checked next would
    // prove nothing.
    ASSERT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    Frame(0.02f);
    EXPECT_NEAR(source->time(), 0.02f, 1e-6f);
}

TEST_F(AudioSourceTest, SettingAClipStopsAndRewinds) {
    auto a = Clip("a", 1.0f);
    source->SetClip(a);
    source->Play();
    Frames(10, kDt);
    source->SetClip(a);  // the same clip too
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    // No frame runs after SetClip, so the stop has to go out during the call itself.
    EXPECT_EQ(backend->calls.back(), "stop 1");
}

TEST_F(AudioSourceTest, PlayWithoutClipOrOnInactiveObjectWarnsAndDoesNothing) {
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "Play without a clip"));
    // With a clip set, the first reason for refusal is gone, and what silences the source below
    // can only be the inactive object.
    source->SetClip(Clip("c", 1.0f));
    source->Play();
    object->SetActive(false);  // deactivation stops it
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "inactive object"));
}

TEST_F(AudioSourceTest, VolumeAndPitchAreClampedAndReachAPlayingVoice) {
    source->SetVolume(1.7f);
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    source->SetVolume(-2.0f);
    EXPECT_FLOAT_EQ(source->volume(), 0.0f);
    // A clip lasts length over pitch, so a pitch of zero would never let it end; it is raised to
    // the minimum.
    source->SetPitch(0.0f);
    EXPECT_FLOAT_EQ(source->pitch(), eng::AudioSource::kMinPitch);
    // A stored volume text "NaN" reads as a number; it must not reach the output.
    source->SetVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(source->volume(), 0.0f);
    // NaN compares false with everything, so a plain range check can let it through. Volume falls
    // back to 0, pitch to 1.
    source->SetPitch(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(source->pitch(), 1.0f);
    EXPECT_TRUE(backend->calls.empty());  // nothing plays: nothing to tell
    source->SetClip(Clip("c", 1.0f));
    source->Play();
    source->SetVolume(0.25f);
    EXPECT_EQ(backend->calls.back(), "params 1 0.250000");
}

TEST_F(AudioSourceTest, RemovalReleasesTheVoice) {
    source->SetClip(Clip("c", 1.0f));
    source->Play();
    E().Destroy(*object);
    // The release is checked after a frame, and only as the last call, so a stop may come before
    // it.
    Frame(kDt);
    EXPECT_EQ(backend->calls.back(), "destroy 1");
    EXPECT_EQ(E().GetSystem<eng::AudioSystem>()->playingCount(), 0);
}

}  // namespace
