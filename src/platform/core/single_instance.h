#pragma once
// The rule for single objects: the first instance becomes `Instance`; a later one
// removes its own scene object. Call ClaimInstance() first thing in Awake and
// return when it answers false.
//
//   class StateManager : public eng::Behaviour, public eng::SingleInstance<StateManager> {
//       void Awake() override { if (!ClaimInstance(this)) return; ... }
//   };
#include "platform/core/engine.h"
#include "platform/core/weak_ref.h"

namespace eng {

template <class T>
class SingleInstance {
public:
    // The live instance, or nullptr.
    static T* Instance() { return instance_.get(); }
    static void ClearInstance() { instance_ = nullptr; }

protected:
    // True when `self` is (now) the instance. Otherwise removes self's object.
    // With `persistent`, the instance's object survives scene loads.
    static bool ClaimInstance(T* self, bool persistent = false) {
        T* current = instance_.get();
        if (current && current != self && !current->gameObject().isPendingRemoval()) {
            self->engine().Destroy(self->gameObject());
            return false;
        }
        instance_ = WeakRef<T>(self);
        if (persistent) self->engine().DontDestroyOnLoad(self->gameObject());
        return true;
    }

private:
    static inline WeakRef<T> instance_;
};

}  // namespace eng
