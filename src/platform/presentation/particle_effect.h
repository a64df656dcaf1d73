#pragma once
// A particle effect: play, stop, is-playing. Headless it plays for `duration`
// seconds of scaled time (unless it loops) and then stops by itself.
#include "platform/core/behaviour.h"

namespace eng {

class ParticleEffect : public Behaviour {
public:
    float duration = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    bool useUnscaledTime = false;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    int playCount() const { return plays_; }
    float elapsed() const { return t_; }

    void OnEnable() override;
    void Update() override;

private:
    bool playing_ = false;
    float t_ = 0.0f;
    int plays_ = 0;
};

// A trail behind a moving object. It is drawn while it is enabled (Behaviour's flag)
// and its object is active; `emitting` says whether it grows new segments.
class Trail : public Behaviour {
public:
    bool emitting = true;
    // Drawn now: enabled on an active object.
    bool isDrawn() const { return isActiveAndEnabled(); }
    float time = 0.3f;
    void Clear() { ++clears_; }
    int clearCount() const { return clears_; }

private:
    int clears_ = 0;
};

// An aim constraint of an animation rig: the arm or head follows a target with a
// 0..1 weight.
class AimConstraint : public Component {
public:
    float weight() const { return weight_; }
    void SetWeight(float w) { weight_ = w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w); }

private:
    float weight_ = 0.0f;
};

}  // namespace eng
