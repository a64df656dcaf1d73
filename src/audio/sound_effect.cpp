/*
 * Chooses which of an effect's clips plays next, with playedIndex as the only state that carries
 * over from one choice to the next.
 */
#include "audio/sound_effect.h"

#include <algorithm>

#include "platform/core/random.h"

const eng::AudioClipRef& SoundEffect::GetSound(bool random) {
    const int count = static_cast<int>(Sounds.size());
    if (count == 1) return Sounds[0];
    if (random) {
        playedIndex = eng::Random::Range(0, count);
    } else {
        // With three clips, 2 becomes 3 and wraps to 0. Without clips the index also ends at 0,
        // and the lookup below throws.
        playedIndex += 1;
        if (playedIndex >= count) playedIndex = 0;
    }
    return GetSound(playedIndex);
}

const eng::AudioClipRef& SoundEffect::GetSound(int index) {
    if (index < 0 || index >= static_cast<int>(Sounds.size()))
        throw SoundIndexOutOfRange("index Out Of Range. index: " + std::to_string(index) +
                                   " Sound Count: " + std::to_string(Sounds.size()));
    return Sounds[static_cast<size_t>(index)];
}

bool SoundEffect::HasClip(const eng::AudioClip* clip) const {
    // A null clip matches nothing, even if the list holds a null entry.
    return clip && std::any_of(Sounds.begin(), Sounds.end(), [clip](const eng::AudioClipRef& c) { return c.get() == clip; });
}
