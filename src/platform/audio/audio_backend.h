#pragma once
// What an audio output must do for the sources. The play state of every source
// (playing, paused, stopped, position) is kept by AudioSource itself and advanced by
// AudioSystem with the engine's frame time, the same with every back end; a back end
// only mirrors the commands into its output. So the game behaves the same with or
// without a sound device.
#include <string>

#include "platform/audio/audio_clip.h"

namespace eng {

struct VoiceParams {
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // > 0
    bool loop = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string name() const = 0;
    // True when the sound reaches a device.
    virtual bool isAudible() const = 0;

    // A voice is one source's channel in the output; 0 is never a voice.
    virtual int CreateVoice() = 0;
    virtual void DestroyVoice(int voice) = 0;
    // Starts `clip` from `offset` seconds (clip time), replacing what the voice played.
    virtual void Start(int voice, const AudioClipRef& clip, float offset, const VoiceParams& params) = 0;
    virtual void Pause(int voice) = 0;
    virtual void Resume(int voice) = 0;
    // Stops and lets go of the clip.
    virtual void Stop(int voice) = 0;
    virtual void SetParams(int voice, const VoiceParams& params) = 0;
};

}  // namespace eng
