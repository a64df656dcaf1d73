#pragma once
// The rule for single objects: the first instance in an engine becomes `Instance`; a
// later one removes its own scene object. Call ClaimInstance() first thing in Awake
// and return when it answers false.
//
//   class StateManager : public eng::Behaviour, public eng::SingleInstance<StateManager> {
//       void Awake() override { if (!ClaimInstance(this)) return; ... }
//   };
//
// The instance is recorded in the engine that owns the object (Engine::Owned), so a
// new engine starts with none and an instance never answers for another engine.
#include "platform/core/engine.h"
#include "platform/core/weak_ref.h"

namespace eng {

template <class T>
class SingleInstance {
public:
    // The current engine's live instance, or nullptr (also when no engine runs).
    static T* Instance() {
        Engine* engine = Engine::CurrentOrNull();
        return engine ? engine->Owned<Slot>().instance.get() : nullptr;
    }

protected:
    // True when `self` is (now) the instance of its engine. Otherwise removes self's
    // object. With `persistent`, the instance's object survives scene loads.
    static bool ClaimInstance(T* self, bool persistent = false) {
        WeakRef<T>& instance = self->engine().template Owned<Slot>().instance;
        T* current = instance.get();
        if (current && current != self && !current->gameObject().isPendingRemoval()) {
            self->engine().Destroy(self->gameObject());
            return false;
        }
        instance = WeakRef<T>(self);
        if (persistent) self->engine().DontDestroyOnLoad(self->gameObject());
        return true;
    }

private:
    struct Slot {
        WeakRef<T> instance;
    };
};

}  // namespace eng
