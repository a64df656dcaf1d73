#pragma once
// A pickup (coin, gem, shield, health) dropped by enemies, chests and bosses. It
// tumbles for 2 s, rests, warns at 4 s and is gone at 6 s unless the hero collects
// it first: the hero's trigger hands it a collector, and it then flies there on the
// physics step, speeding up, and is applied once it arrives. A pickup still flying
// at 6 s is lost. Every pickup template carries the tag "Coin".
#include <cstdint>

#include "enemies/item_type.h"
#include "platform/core/behaviour.h"
#include "platform/core/task.h"
#include "platform/core/weak_ref.h"

namespace eng {
class ClipAnimation;
class Object;
class Rigidbody;
}  // namespace eng

class Collectible : public eng::Behaviour {
public:
    static constexpr float kRestAfter = 2.0f;      // the body is removed
    static constexpr float kWarnAfter = 4.0f;      // `anim` plays
    static constexpr float kLifeTime = 6.0f;       // the pickup is removed
    static constexpr float kArriveDistance = 0.5f; // from the point 1 above the collector

    eng::WeakRef<eng::Rigidbody> rb;
    ItemType Type = ItemType::Coin;
    int32_t value = 1;
    // Flying towards `t`.
    bool isCollected = false;
    // The collector (the hero).
    eng::WeakRef<eng::Object> t;
    eng::WeakRef<eng::ClipAnimation> anim;
    float speed = 9.0f;         // current flight speed, units per second
    float acceleration = 5.0f;  // units per second squared

    // Starts the flight to `target`.
    void Collected(eng::Object& target);

    // Applied to the run (once) and removed.
    bool isApplied() const { return applied_; }

    void Start() override;
    void FixedUpdate() override;

private:
    eng::Task<> LifeTime();
    void Apply();
    bool applied_ = false;
};
