/*
 * Renders a JSON patch into a mono clip. Render turns layers and the notes of tracks into one flat
 * list of voices, settles the clip's length, adds the voices into a single sample buffer and
 * scales the result to the wanted peak. PatchReader supplies checked fields and puts the clip's
 * name into its errors. Nothing depends on the clock or on a global random source: noise seeds
 * come from the clip's name and the order of voices, so the same patch under the same name gives
 * the same noise.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>
#include <vector>

namespace eng {

namespace {

using nlohmann::json;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// One sound to render: an oscillator through an envelope.
struct Voice {
    Wave wave = Wave::Sine;
    float freq = 440.0f;
    float to = 0.0f;  // 0: no sweep
    float start = 0.0f;
    float length = 0.1f;
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.05f;
    float gain = 1.0f;
    float duty = 0.5f;
    float vibratoRate = 0.0f;
    float vibratoDepth = 0.0f;  // semitones
    float cutoff = 0.0f;
    uint32_t seed = 1;
    float end() const { return start + length + release; }
};

class PatchReader {
public:
    PatchReader(const std::string& clip) : clip_(clip) {}

    [[noreturn]] void Fail(const std::string& what) const { throw SynthError("sound '" + clip_ + "': " + what); }

    float Number(const json& o, const char* key, float def, float min, float max) const {
        auto it = o.find(key);
        if (it == o.end()) return def;
        if (!it->is_number()) Fail(std::string("\"") + key + "\" must be a number");
        float v = it->get<float>();
        // Written as a negated test so that NaN is refused too.
        if (!(v >= min && v <= max))
            Fail(std::string("\"") + key + "\" = " + std::to_string(v) + " is outside " + std::to_string(min) + ".." +
                 std::to_string(max));
        return v;
    }

    Wave WaveOf(const json& o) const {
        std::string w = o.value("wave", std::string("sine"));
        if (w == "sine") return Wave::Sine;
        if (w == "square") return Wave::Square;
        if (w == "triangle") return Wave::Triangle;
        if (w == "saw") return Wave::Saw;
        if (w == "noise") return Wave::Noise;
        Fail("unknown \"wave\" \"" + w + "\" (sine, square, triangle, saw, noise)");
    }

    // The sound fields shared by layers and tracks.
    Voice Sound(const json& o) const {
        if (!o.is_object()) Fail("a layer or track must be an object");
        Voice v;
        v.wave = WaveOf(o);
        v.freq = Number(o, "freq", 440.0f, 1.0f, 20000.0f);
        v.to = Number(o, "to", 0.0f, 0.0f, 20000.0f);
        v.attack = Number(o, "attack", v.attack, 0.0f, 10.0f);
        v.decay = Number(o, "decay", v.decay, 0.0f, 10.0f);
        v.sustain = Number(o, "sustain", v.sustain, 0.0f, 1.0f);
        v.release = Number(o, "release", v.release, 0.0f, 10.0f);
        v.gain = Number(o, "gain", v.gain, 0.0f, 4.0f);
        v.duty = Number(o, "duty", v.duty, 0.01f, 0.99f);
        v.cutoff = Number(o, "cutoff", 0.0f, 0.0f, 20000.0f);
        if (auto it = o.find("vibrato"); it != o.end()) {
            if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
                Fail("\"vibrato\" must be [rate Hz, depth semitones]");
            v.vibratoRate = (*it)[0].get<float>();
            v.vibratoDepth = (*it)[1].get<float>();
        }
        return v;
    }

private:
    std::string clip_;
};

float Oscillate(Wave w, double phase, float duty, uint32_t& noise) {
    // Only the fractional part of the phase matters, so p runs from 0 up to 1. Example for the
    // square: with duty 0.25 the levels are 1.5 and -0.5, and 0.25 × 1.5 - 0.75 × 0.5 = 0. Noise
    // ignores p and advances the caller's state instead.
    double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return static_cast<float>(std::sin(2.0 * std::numbers::pi * p));
        // Less the pulse's mean, so a narrow pulse adds no offset (a thump at the ends).
        case Wave::Square: return (p < duty ? 1.0f : -1.0f) - (2.0f * duty - 1.0f);
        case Wave::Triangle: return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
        case Wave::Saw: return static_cast<float>(2.0 * p - 1.0);
        case Wave::Noise:
            // xorshift32: cheap, and the same on every machine.
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            return static_cast<float>(noise) / 2147483648.0f - 1.0f;
    }
    return 0.0f;
}

// Attack, decay and sustain while the gate is open.
float GateLevel(const Voice& v, float t) {
    // An attack or decay of 0 makes its test false, so there is no division by zero.
    if (t < v.attack) return t / v.attack;
    if (t < v.attack + v.decay) return 1.0f - (1.0f - v.sustain) * ((t - v.attack) / v.decay);
    return v.sustain;
}

float Envelope(const Voice& v, float t) {
    if (t < v.length) return GateLevel(v, t);
    // The gate closed at `length`: fade out from the level reached then.
    if (v.release <= 0.0f) return 0.0f;
    // The gate may close during the attack: with length 0.002 and attack 0.005 the fade begins at
    // 0.4, without a jump to the sustain level.
    return std::max(0.0f, GateLevel(v, v.length) * (1.0f - (t - v.length) / v.release));
}

// Adds the voice into `out`; a loop wraps what rings past its end.
void RenderVoice(const Voice& v, std::vector<float>& out, int rate, bool loop) {
    const size_t n = out.size();
    // An empty buffer would make the modulo below divide by zero.
    if (n == 0) return;
    const double dt = 1.0 / rate;
    const auto first = static_cast<long long>(std::llround(v.start * rate));
    const auto count = static_cast<long long>(std::ceil((v.length + v.release) * rate));
    const float span = v.length + v.release;
    double phase = 0.0;
    // The noise generator would stay at 0 forever if started there.
    uint32_t noise = v.seed ? v.seed : 1u;
    float lowpass = 0.0f;
    // Share of the way the filter moves toward its input per sample: 1000 Hz at rate 44100 gives
    // about 0.13. Cutoff 0 gives 1, which passes the input unchanged.
    const float alpha = v.cutoff > 0.0f
                            ? static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * v.cutoff / rate))
                            : 1.0f;
    for (long long i = 0; i < count; ++i) {
        long long at = first + i;
        if (!loop && at >= static_cast<long long>(n)) break;
        float t = static_cast<float>(i * dt);
        float f = v.freq;
        // Equal times cover equal pitch intervals: from 400 to 100 Hz the half-way value is 200,
        // not 250. The release is part of the span, so the target is reached only as the sound
        // dies away.
        if (v.to > 0.0f && span > 0.0f) f = v.freq * std::pow(v.to / v.freq, std::min(1.0f, t / span));
        if (v.vibratoRate > 0.0f)
            f *= std::exp2(v.vibratoDepth / 12.0f *
                           static_cast<float>(std::sin(2.0 * std::numbers::pi * v.vibratoRate * t)));
        float s = Oscillate(v.wave, phase, v.duty, noise);
        // The phase is summed step by step, because frequency × time would jump when a sweep or
        // vibrato changes the frequency.
        phase += f * dt;
        lowpass += alpha * (s - lowpass);
        // A one-second loop at rate 44100 puts position 44200 at index 100, so tails sound over
        // the loop's beginning.
        out[static_cast<size_t>(at) % n] += lowpass * Envelope(v, t) * v.gain;
    }
}

std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

}  // namespace

float Synth::NoteFrequency(const std::string& note) {
    static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') throw SynthError("bad note \"" + note + "\"");
    int semis = kSemitone[note[0] - 'A'];
    size_t i = 1;
    if (note[i] == '#') ++semis, ++i;
    else if (note[i] == 'b') --semis, ++i;
    // Exactly one octave digit must end the text; a bare "A#" fails the length test before the
    // digit is looked at.
    if (i + 1 != note.size() || note[i] < '0' || note[i] > '8') throw SynthError("bad note \"" + note + "\"");
    int octave = note[i] - '0';
    // Semitones from A4: C4 gives 0 + 0 - 9 = -9, about 261.6 Hz; Cb4 gives -10, which is B3.
    int fromA4 = (octave - 4) * 12 + semis - 9;
    return 440.0f * std::exp2(static_cast<float>(fromA4) / 12.0f);
}

AudioClipRef Synth::Render(const std::string& name, const json& patch, int rate) {
    PatchReader r(name);
    if (!patch.is_object()) r.Fail("the description must be an object");
    const bool loop = patch.value("loop", false);
    std::vector<Voice> voices;
    uint32_t seed = 0x9E3779B9u;
    for (char c : name) seed = seed * 31u + static_cast<unsigned char>(c);
    auto nextSeed = [&] { return seed = seed * 1664525u + 1013904223u; };

    if (auto it = patch.find("layers"); it != patch.end()) {
        if (!it->is_array()) r.Fail("\"layers\" must be a list");
        for (const json& l : *it) {
            Voice v = r.Sound(l);
            v.start = r.Number(l, "start", 0.0f, 0.0f, 600.0f);
            v.length = r.Number(l, "length", v.length, 0.0f, 600.0f);
            v.seed = nextSeed();
            voices.push_back(v);
        }
    }

    float patternSeconds = 0.0f;
    if (auto it = patch.find("tracks"); it != patch.end()) {
        if (!it->is_array()) r.Fail("\"tracks\" must be a list");
        // Seconds per beat: at 120 bpm it is 0.5, so the default step of 0.5 beats makes 0.25
        // seconds per token.
        const float beat = 60.0f / r.Number(patch, "bpm", 120.0f, 20.0f, 1000.0f);
        struct Pending {
            Voice base;
            float step;
            float gate;
            std::vector<std::string> tokens;
        };
        std::vector<Pending> tracks;
        for (const json& t : *it) {
            Pending p{r.Sound(t), r.Number(t, "step", 0.5f, 0.01f, 64.0f) * beat, r.Number(t, "gate", 0.9f, 0.05f, 1.0f),
                      Split(t.value("notes", std::string()), ' ')};
            if (p.tokens.empty()) r.Fail("a track without \"notes\"");
            patternSeconds = std::max(patternSeconds, p.step * static_cast<float>(p.tokens.size()));
            tracks.push_back(std::move(p));
        }
        const float total = patch.contains("seconds") ? r.Number(patch, "seconds", 0.0f, 0.0f, 600.0f) : patternSeconds;
        for (const Pending& p : tracks) {
            const float trackSeconds = p.step * static_cast<float>(p.tokens.size());
            // Shorter tracks repeat until the total is filled. The margin keeps a rounding
            // remainder from starting one more pass.
            for (float base = 0.0f; base + 1e-4f < total; base += trackSeconds) {
                for (size_t i = 0; i < p.tokens.size(); ++i) {
                    const std::string& tok = p.tokens[i];
                    if (tok == "." || tok == "-") continue;
                    // Each "-" that follows lengthens the note: "A4 - -" with a step of 0.25 s and
                    // gate 0.9 lasts 0.675 s. The hold stops at the pattern's end and does not run
                    // into the repeat.
                    size_t held = 1;
                    while (i + held < p.tokens.size() && p.tokens[i + held] == "-") ++held;
                    for (const std::string& note : Split(tok, '+')) {
                        Voice v = p.base;
                        try {
                            v.freq = note == "x" ? p.base.freq : NoteFrequency(note);
                        } catch (const SynthError& e) {
                            r.Fail(e.what());
                        }
                        // The sweep keeps its ratio to the note: a base of 440 to 220 makes an 880
                        // note fall to 440. The reader's minimum of 1 for "freq" keeps the divisor
                        // above 0.
                        if (p.base.to > 0.0f) v.to = v.freq * (p.base.to / p.base.freq);
                        v.start = base + p.step * static_cast<float>(i);
                        v.length = p.step * static_cast<float>(held) * p.gate;
                        v.seed = nextSeed();
                        if (v.start + 1e-4f < total) voices.push_back(v);
                    }
                }
            }
        }
    }
    if (voices.empty()) r.Fail("no \"layers\" and no \"tracks\"");

    // An explicit length wins. A looping pattern lasts as long as its longest track, so the tails
    // wrap; otherwise the clip runs until the last release has ended.
    float seconds = 0.0f;
    if (patch.contains("seconds")) {
        seconds = r.Number(patch, "seconds", 0.0f, 0.001f, 600.0f);
    } else if (patternSeconds > 0.0f && loop) {
        seconds = patternSeconds;
    } else {
        for (const Voice& v : voices) seconds = std::max(seconds, v.end());
    }
    std::vector<float> out(static_cast<size_t>(std::llround(seconds * static_cast<float>(rate))), 0.0f);
    for (const Voice& v : voices) RenderVoice(v, out, rate, loop);

    const float peakTarget = r.Number(patch, "peak", 0.8f, 0.01f, 1.0f);
    // Voices may add up past 1, so the whole clip is scaled by one factor: a peak of 2 with target
    // 0.8 gives 0.4. Gains therefore set only the balance between voices. A silent clip is left
    // alone, avoiding a division by zero.
    float peak = 0.0f;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    if (peak > 0.0f)
        for (float& s : out) s *= peakTarget / peak;
    return std::make_shared<AudioClip>(name, std::move(out), rate, 1);
}

}  // namespace eng
