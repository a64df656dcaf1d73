#pragma once
// How a sound effect is played.
#include "audio/sound_type.h"

struct SoundSetting {
    ::SoundType SoundType = ::SoundType::SFX;  // which player volume scales it
    bool Loop = false;                         // the source loops the clip
    bool PlayOnStart = false;                  // played once when the service starts
    bool RandomPlay = true;                    // a random clip; false: the clips in turn
    float Volume = 1.0f;                       // the effect's own volume factor, 0..1
    float Pitch = 1.0f;                        // playback pitch factor
};
