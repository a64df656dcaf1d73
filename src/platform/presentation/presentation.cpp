/*
 * Keeps the playback state of the animator, the clip player and the particle effect moving without
 * drawing anything. Setters and Play record state and raise counters; the frame callbacks then
 * clear triggers or advance a clock. Playback that does not loop ends inside Update once its clock
 * reaches the length, so it stays marked as playing until the component is updated or stopped.
 * Play counts survive a stop.
 */
#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/clip_animation.h"
#include "platform/presentation/particle_effect.h"

namespace eng {

// [SECTION] Animator

void Animator::SetTrigger(const std::string& name) {
    triggers_[name] = true;
    ++counts_[name];
    history_.push_back(name);
    // The 33rd trigger pushes out the first; counts_ still holds the full total.
    if (history_.size() > kHistoryLimit) history_.pop_front();
}
void Animator::ResetTrigger(const std::string& name) { triggers_[name] = false; }
bool Animator::IsTriggerSet(const std::string& name) const {
    auto it = triggers_.find(name);
    return it != triggers_.end() && it->second;
}
bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}
float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}
int Animator::GetInteger(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}
void Animator::SetLayerWeight(int layer, float weight) { layerWeights_[layer] = std::clamp(weight, 0.0f, 1.0f); }
float Animator::GetLayerWeight(int layer) const {
    auto it = layerWeights_.find(layer);
    // A layer whose weight was never set reads as 1 for layer 0 and 0 for the others.
    return it == layerWeights_.end() ? (layer == 0 ? 1.0f : 0.0f) : it->second;
}
int Animator::TriggerCount(const std::string& name) const {
    auto it = counts_.find(name);
    return it == counts_.end() ? 0 : it->second;
}
// A state machine consumes a trigger on the frame after it is set.
void Animator::LateUpdate() {
    // A trigger set after this call stays set until the next LateUpdate.
    for (auto& [k, v] : triggers_) v = false;
}

// [SECTION] ClipAnimation

float ClipAnimation::ClipLength(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? 0.0f : it->second.length;
}

bool ClipAnimation::Play(const std::string& requested) {
    const std::string& name = requested.empty() ? defaultClip : requested;
    // Fails before any state is touched, so a clip that is already playing goes on.
    if (!clips_.count(name)) {
        Log::Warningf("ClipAnimation on '{}': no clip named '{}'", gameObject().name(), name);
        return false;
    }
    playing_ = name;
    t_ = 0.0f;
    ++plays_[name];
    return true;
}

void ClipAnimation::Stop() {
    playing_.clear();
    t_ = 0.0f;
}

int ClipAnimation::playCount(const std::string& name) const {
    auto it = plays_.find(name);
    return it == plays_.end() ? 0 : it->second;
}

void ClipAnimation::OnEnable() {
    if (playAutomatically && !defaultClip.empty()) Play(defaultClip);
}

void ClipAnimation::Update() {
    if (playing_.empty()) return;
    t_ += Time::deltaTime() * speed;
    // Play has checked the name, so this lookup finds an entry and adds none.
    const Clip& c = clips_[playing_];
    // A clip of length 1 at speed 2 ends after 0.5 s. A looping clip's t_ is not wrapped and grows
    // past the length.
    if (!c.loop && t_ >= c.length) Stop();
}

// [SECTION] ParticleEffect

void ParticleEffect::Play() {
    playing_ = true;
    t_ = 0.0f;
    ++plays_;
}
// Keeps t_, so elapsed() still tells how far it got; Play resets it.
void ParticleEffect::Stop() { playing_ = false; }
void ParticleEffect::OnEnable() {
    if (playOnAwake) Play();
}
void ParticleEffect::Update() {
    if (!playing_) return;
    t_ += useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (!loop && t_ >= duration) playing_ = false;
}

}  // namespace eng
