#pragma once
// A component with an enabled flag and the per-frame callbacks, delayed
// invocations and routines. Game components derive from this.
#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/task.h"

namespace eng {

class Collider;    // platform/physics
struct Collision;  // platform/physics

struct RoutineHandle {
    unsigned long long id = 0;
    explicit operator bool() const { return id != 0; }
};

class Behaviour : public Component {
public:
    Behaviour() = default;
    bool enabled() const override { return enabled_; }
    // Enabling an active behaviour calls OnEnable at once; disabling calls OnDisable.
    void SetEnabled(bool enabled);
    bool hasStarted() const { return started_; }

    // [SECTION] Delayed invocation (scaled time), identified by name for cancelling.
    // Invocations keep running while the object is inactive and end with the behaviour.
    void Invoke(const std::string& name, float delay, std::function<void()> fn);
    // The same on unscaled time: the delay runs on while the game is paused.
    void InvokeUnscaled(const std::string& name, float delay, std::function<void()> fn);
    // First call after `delay`, then every `rate` seconds (rate <= 0 repeats every frame).
    void InvokeRepeating(const std::string& name, float delay, float rate, std::function<void()> fn);
    void CancelInvoke();
    void CancelInvoke(const std::string& name);
    bool IsInvoking() const;
    bool IsInvoking(const std::string& name) const;

    // [SECTION] Routines. They end when the object is deactivated or removed.
    // Starting one on an inactive object logs a warning and returns an empty handle.
    RoutineHandle StartRoutine(Task<> routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // [SECTION] Callbacks
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}
    // Physics contacts, delivered after the physics step.
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

protected:
    // A clone keeps the enabled flag; it has not started and is in no list yet.
    Behaviour(const Behaviour& other)
        : Component(other), enabled_(other.enabled_), hearsContacts_(other.hearsContacts_) {}
    // For colliders: they report contacts, they do not receive them.
    void SetHearsContacts(bool on) { hearsContacts_ = on; }

private:
    friend class Engine;
    friend class PhysicsWorld;
    bool enabled_ = true;
    bool hearsContacts_ = true;
    bool started_ = false;
    bool inStartQueue_ = false;
    size_t registryIndex_ = static_cast<size_t>(-1);
};

}  // namespace eng
