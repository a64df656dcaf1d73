#pragma once
// The sound table file of the design data: every clip as a synthesizer patch, and
// the effects (name, clips, how they are played) in table order. This reads and
// renders it; the game turns the effects into its own records.
//
//   { "sources": 8, "rate": 44100,
//     "clips":   { "<clip>": <synth patch>, ... },
//     "effects": [ { "Name": "Coin", "Sounds": ["<clip>", ...],
//                    "Settings": { "SoundType": "SFX", "Loop": false, "PlayOnStart": false,
//                                  "RandomPlay": true, "Volume": 1, "Pitch": 1 } }, ... ] }
//
// Missing settings take the defaults above. Errors throw SoundBankError naming the
// file and the entry.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace eng {

class SoundBankError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SoundBankEffect {
    std::string name;
    std::vector<AudioClipRef> clips;
    std::string soundType = "SFX";  // "SFX" or "Music"
    bool loop = false;
    bool playOnStart = false;
    bool randomPlay = true;
    float volume = 1.0f;
    float pitch = 1.0f;
};

struct SoundBank {
    int sources = 8;  // audio sources of the sound service
    std::map<std::string, AudioClipRef> clips;
    std::vector<SoundBankEffect> effects;

    static SoundBank Load(const std::string& path);
    // `origin` names the text in error messages.
    static SoundBank Parse(const std::string& jsonText, const std::string& origin);
    // The table file in the design data folder.
    static std::string DefaultPath();
};

}  // namespace eng
