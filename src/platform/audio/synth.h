#pragma once
// The game's own synthesizer: it renders every sound of the game from a short
// description in the design data, so the repository holds no recorded audio.
//
// A patch is a JSON object:
//   "seconds"  clip length; default: where the last sound ends (a loop: its pattern length)
//   "loop"     true: what rings past the end wraps to the start, so the clip loops seamlessly
//   "peak"     the clip is scaled so that its loudest sample is this (default 0.8)
//   "layers"   single sounds: {"wave", "freq", "to", "start", "length", envelope, ...}
//   "bpm", "tracks"  note patterns: {"wave", "step", "notes": "C4 E4 - . x", envelope, ...}
// Sound fields: "wave" sine|square|triangle|saw|noise; "freq" Hz; "to" Hz at the end
// (exponential sweep); "gain"; "duty" (square); "vibrato" [Hz, semitones]; "cutoff" Hz
// (one-pole low-pass, 0 off); envelope "attack", "decay", "sustain" (level),
// "release" (seconds after the gate closes at "length").
// Note tokens: a note name with octave ("C4", "F#3", "Bb2"), "x" (the track's "freq"),
// several joined by "+" for a chord, "-" holds the previous step, "." is a rest.
// Tracks shorter than the clip repeat. Rendering uses its own noise generator, so it
// neither draws from nor disturbs the game's random source, and a patch always gives
// the same samples.
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

#include "platform/audio/audio_clip.h"

namespace eng {

class SynthError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Synth {
public:
    static constexpr int kDefaultRate = 44100;
    // Throws SynthError naming the clip and the field on a bad description.
    static AudioClipRef Render(const std::string& name, const nlohmann::json& patch, int rate = kDefaultRate);
    // Frequency of a note name ("A4" = 440 Hz); throws SynthError.
    static float NoteFrequency(const std::string& note);
};

}  // namespace eng
