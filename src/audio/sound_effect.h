#pragma once
// One named sound of the table: its clips and how it is played.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/sound_setting.h"
#include "platform/audio/audio_clip.h"

// A clip index at or past the clip count.
class SoundIndexOutOfRange : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SoundEffect {
public:
    std::string Name;                      // compared exactly (case-sensitive)
    std::vector<eng::AudioClipRef> Sounds;  // the clips of this effect
    int32_t playedIndex = 0;               // the clip played last
    SoundSetting Settings;

    // One clip: that clip. Otherwise a random index (random) or the one after
    // `playedIndex`, wrapping; the index becomes `playedIndex`. Throws
    // SoundIndexOutOfRange when there are no clips.
    const eng::AudioClipRef& GetSound(bool random);
    // Throws SoundIndexOutOfRange when `index` is not below the clip count.
    const eng::AudioClipRef& GetSound(int index);
    bool HasClip(const eng::AudioClip* clip) const;
};
