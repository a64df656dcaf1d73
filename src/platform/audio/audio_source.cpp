/*
 * Keeps the play state of one sound source and mirrors its changes to a voice of the audio back
 * end. Play, Pause, UnPause and Stop switch the state, while Advance moves the position and loops
 * or ends the clip. The audio system is looked up on first use and the voice is created on demand,
 * then kept across stops until ReleaseVoice gives it back.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

namespace eng {

// Float steps of a frame time rarely sum to a clip length exactly.
static constexpr float kEndTolerance = 1e-5f;

AudioSource::~AudioSource() = default;

AudioBackend& AudioSource::Backend() {
    if (!system_) {
        system_ = &AudioSystem::Of(engine());
        system_->Track(*this);
    }
    return system_->backend();
}

int AudioSource::Voice() {
    AudioBackend& b = Backend();
    if (voice_ == 0) voice_ = b.CreateVoice();
    return voice_;
}

void AudioSource::ReleaseVoice() {
    if (voice_ != 0 && system_) {
        system_->backend().Stop(voice_);
        system_->backend().DestroyVoice(voice_);
    }
    voice_ = 0;
}

void AudioSource::SetClip(AudioClipRef clip) {
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    // std::clamp passes NaN through (a stored volume text may read as NaN).
    params_.volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    // While stopped the value is just stored, with no voice created for it; Play hands params_ to
    // Start.
    if (state_ != State::Stopped) Backend().SetParams(Voice(), params_);
}

void AudioSource::SetPitch(float pitch) {
    params_.pitch = std::isnan(pitch) ? 1.0f : std::clamp(pitch, kMinPitch, kMaxPitch);
    if (state_ != State::Stopped) Backend().SetParams(Voice(), params_);
}

void AudioSource::SetLoop(bool loop) {
    params_.loop = loop;
    if (state_ != State::Stopped) Backend().SetParams(Voice(), params_);
}

void AudioSource::Play() {
    if (!clip_) {
        Log::Warningf("AudioSource on '{}': Play without a clip", name());
        return;
    }
    if (!gameObject().activeInHierarchy()) {
        Log::Warningf("AudioSource on '{}': cannot play on an inactive object; activate it first", name());
        return;
    }
    position_ = 0.0f;
    state_ = State::Playing;
    startedFrame_ = engine().time().frameCount;
    Backend().Start(Voice(), clip_, 0.0f, params_);
}

void AudioSource::Pause() {
    if (state_ != State::Playing) return;
    state_ = State::Paused;
    Backend().Pause(Voice());
}

void AudioSource::UnPause() {
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    startedFrame_ = engine().time().frameCount;
    Backend().Resume(Voice());
}

void AudioSource::Stop() {
    bool wasStopped = state_ == State::Stopped;
    state_ = State::Stopped;
    position_ = 0.0f;
    // Stop also runs from SetClip, OnDisable and OnDestroy, so the back end is told only when
    // something was playing or paused.
    if (!wasStopped && voice_ != 0) Backend().Stop(voice_);
}

void AudioSource::Advance(float unscaledDelta, long long frame) {
    // The frame in which the source started or resumed is skipped, as its delta covers time before
    // the sound began.
    if (state_ != State::Playing || frame == startedFrame_ || !clip_) return;
    float length = clip_->length();
    position_ += unscaledDelta * params_.pitch;
    // With the tolerance, a 1-second clip counts as finished at 0.999995.
    if (position_ + kEndTolerance < length) return;
    // A 2-second loop at 2.1 wraps to 0.1, keeping the overshoot. An empty clip ends even when
    // looping, since fmod by zero gives NaN.
    if (params_.loop && length > 0.0f) {
        position_ = std::fmod(position_, length);
        return;
    }
    // Played out: the source ends by itself.
    state_ = State::Stopped;
    position_ = 0.0f;
    if (voice_ != 0) Backend().Stop(voice_);
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    Stop();
    ReleaseVoice();
}

}  // namespace eng
