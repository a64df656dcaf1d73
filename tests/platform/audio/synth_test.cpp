/*
 * Renders sounds from JSON descriptions and measures the samples, with no audio device involved.
 * Length, peak, zero crossings and mean stand in for listening, and exact comparison of sample
 * vectors shows that rendering is repeatable. Descriptions come in two shapes, layers for single
 * sounds and tracks for note patterns; broken ones must throw an error that names the sound and
 * the field.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>

#include "platform/audio/synth.h"

namespace {

using nlohmann::json;

TEST(Synth, NoteNamesGiveEqualTemperedFrequencies) {
    struct Case {
        const char* note;
        float hz;
    };
    // Each semitone multiplies the frequency by 2^(1/12): C4 lies nine below A4, and 440 *
    // 2^(-9/12) = 261.626.
    for (Case c : {Case{"A4", 440.0f}, Case{"A3", 220.0f}, Case{"C4", 261.626f}, Case{"F#3", 184.997f},
                   Case{"Bb2", 116.541f}, Case{"C7", 2093.005f}})
        EXPECT_NEAR(eng::Synth::NoteFrequency(c.note), c.hz, 0.01f) << c.note;
    // A wrong letter, two missing octaves, an octave of two digits and a lower case letter are all
    // refused.
    for (const char* bad : {"H4", "A", "A#", "C10", "c4"}) EXPECT_THROW(eng::Synth::NoteFrequency(bad), eng::SynthError) << bad;
}

// Zero crossings per second of a pure tone tell its frequency.
float CrossingRate(const eng::AudioClip& c, size_t from, size_t to) {
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if ((c.samples()[i - 1] < 0.0f) != (c.samples()[i] < 0.0f)) ++crossings;
    // A cycle crosses zero twice, hence the half. For 500 Hz over samples 441 to 8820, 0.19 s hold
    // about 190 crossings, and 95 / 0.19 = 500. The window must not be empty and must lie within
    // the clip.
    return static_cast<float>(crossings) / 2.0f / (static_cast<float>(to - from) / static_cast<float>(c.frequency()));
}

TEST(Synth, RendersTonesEnvelopesAndSweepsAtThePeakAsked) {
    auto tone = eng::Synth::Render("tone", json::parse(R"({"peak": 0.5, "layers": [
        {"wave": "sine", "freq": 500, "length": 0.2, "attack": 0.01, "decay": 0.0, "sustain": 1.0, "release": 0.1}]})"));
    EXPECT_NEAR(tone->length(), 0.3f, 1e-3f);  // gate plus release
    EXPECT_NEAR(tone->Peak(), 0.5f, 1e-4f);
    // The window runs from 0.01 s to 0.2 s, after the attack and before the release.
    EXPECT_NEAR(CrossingRate(*tone, 441, 8820), 500.0f, 10.0f);
    EXPECT_FLOAT_EQ(tone->samples().front(), 0.0f);                 // the attack starts from silence
    EXPECT_LT(std::fabs(tone->samples().back()), 0.01f);            // and the release ends in it

    auto sweep = eng::Synth::Render("sweep", json::parse(R"({"layers": [
        {"wave": "sine", "freq": 200, "to": 1600, "length": 1.0, "release": 0.0, "sustain": 1.0}]})"));
    // The first and last tenth of a second. The bounds leave room for the shape of the sweep: a
    // linear one averages about 270 Hz early, a geometric one about 222 Hz.
    float early = CrossingRate(*sweep, 0, 4410), late = CrossingRate(*sweep, 39690, 44100);
    EXPECT_LT(early, 300.0f);
    EXPECT_GT(late, 1200.0f);
}

TEST(Synth, NarrowPulsesCarryNoOffset) {
    auto pulse = eng::Synth::Render("pulse", json::parse(R"({"layers": [
        {"wave": "square", "duty": 0.2, "freq": 441, "length": 1.0, "attack": 0.0, "decay": 0.0, "sustain": 1.0, "release": 0.0}]})"));
    // At 44100 Hz a 441 Hz cycle is 100 samples, so the second holds whole cycles and no partial
    // one shifts the mean.
    double sum = 0.0;
    for (float v : pulse->samples()) sum += v;
    EXPECT_NEAR(sum / static_cast<double>(pulse->samples().size()), 0.0, 0.01);  // a raw pulse: -0.3
}

TEST(Synth, SameDescriptionSameSamplesAndNoiseDiffersByName) {
    json p = json::parse(R"({"layers": [{"wave": "noise", "length": 0.05, "cutoff": 2000}]})");
    // The vectors must match exactly, so the noise may not depend on the clock or on sounds
    // rendered before.
    EXPECT_EQ(eng::Synth::Render("a", p)->samples(), eng::Synth::Render("a", p)->samples());
    EXPECT_NE(eng::Synth::Render("a", p)->samples(), eng::Synth::Render("b", p)->samples());
}

TEST(Synth, LoopIsExactlyItsPatternAndTailsWrapToTheStart) {
    // 120 bpm, 4 steps of a beat: 2 s. The last note's release rings past the end.
    auto loop = eng::Synth::Render("loop", json::parse(R"({"loop": true, "bpm": 120, "tracks": [
        {"wave": "sine", "step": 1, "gate": 1.0, "release": 0.3, "notes": ". . . A4"}]})"));
    // Four beats of 0.5 s at 44100 Hz. The 0.3 s release must not lengthen the clip, or each
    // repeat would fall behind the beat.
    EXPECT_EQ(loop->frameCount(), 88200u);
    // The first step is a rest: what sounds there is the wrapped release.
    EXPECT_GT(std::fabs(loop->samples()[441]), 0.01f);
    auto once = eng::Synth::Render("once", json::parse(R"({"bpm": 120, "tracks": [
        {"wave": "sine", "step": 1, "gate": 1.0, "release": 0.3, "notes": ". . . A4"}]})"));
    // Without "loop" the tail is kept at the end, 2 s plus 0.3 s, and sample 441, inside the first
    // rest, is silent.
    EXPECT_NEAR(once->length(), 2.3f, 1e-3f);
    EXPECT_FLOAT_EQ(once->samples()[441], 0.0f);
}

TEST(Synth, BadDescriptionsNameTheSoundAndTheField) {
    struct Case {
        const char* patch;
        const char* message;
    };
    for (Case c : {Case{R"({})", "no \"layers\" and no \"tracks\""},
                   Case{R"({"layers": [{"wave": "organ"}]})", "unknown \"wave\" \"organ\""},
                   Case{R"({"layers": [{"freq": -3}]})", "\"freq\""},
                   Case{R"({"layers": [{"gain": "loud"}]})", "\"gain\" must be a number"},
                   Case{R"({"tracks": [{"notes": "A4 Q9"}]})", "bad note \"Q9\""}}) {
        try {
            eng::Synth::Render("zap", json::parse(c.patch));
            // ADD_FAILURE does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.patch;
        } catch (const eng::SynthError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("sound 'zap'"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
