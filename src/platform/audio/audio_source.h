#pragma once
// A sound player attached to a scene object: a clip, volume, pitch and looping, with
// play, pause, un-pause and stop. The play state lives here and is advanced by the
// engine's AudioSystem with the unscaled frame time (sound goes on at time scale 0),
// whichever back end is in use, so `isPlaying` and `time` are the same with or
// without a device. A non-looping clip ends by itself after length ÷ pitch seconds.
//
// A source started during a frame begins to advance from the next frame on.
// Deactivating the object stops the source; removing it releases its voice.
#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace eng {

class AudioSystem;

class AudioSource : public Component {
public:
    enum class State { Stopped, Playing, Paused };

    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 3.0f;

    AudioSource() = default;
    // A clone's source: the same clip and settings, stopped, with no voice yet.
    AudioSource(const AudioSource& other) : Component(other), clip_(other.clip_), params_(other.params_) {}
    ~AudioSource() override;

    // [SECTION] Properties
    const AudioClipRef& clip() const { return clip_; }
    // Setting a clip (also the same one, or none) stops the source and rewinds it.
    void SetClip(AudioClipRef clip);
    float volume() const { return params_.volume; }
    // Clamped to 0..1 (NaN: 0); applies at once to a sound that is playing.
    void SetVolume(float volume);
    float pitch() const { return params_.pitch; }
    // Clamped to kMinPitch..kMaxPitch (NaN: 1); applies at once.
    void SetPitch(float pitch);
    bool loop() const { return params_.loop; }
    void SetLoop(bool loop);

    // [SECTION] Playback
    // From the start of the clip. Without a clip, or on an inactive object, it logs a
    // warning and does nothing.
    void Play();
    // Playing -> paused; otherwise nothing.
    void Pause();
    // Paused -> playing from where it was; otherwise nothing.
    void UnPause();
    // Any state -> stopped, position back to 0.
    void Stop();

    State state() const { return state_; }
    // Playing: neither paused nor stopped.
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    // Playback position in clip seconds (0 .. clip length).
    float time() const { return position_; }

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    // Called by AudioSystem once per frame with the unscaled frame time.
    void Advance(float unscaledDelta, long long frame);
    AudioBackend& Backend();
    int Voice();
    void ReleaseVoice();

    AudioClipRef clip_;
    VoiceParams params_;
    State state_ = State::Stopped;
    float position_ = 0.0f;
    long long startedFrame_ = -1;
    int voice_ = 0;
    // The system that made the voice: the voice must go back to the same back end.
    AudioSystem* system_ = nullptr;
};

}  // namespace eng
