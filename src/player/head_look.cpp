#include "player/head_look.h"

#include "platform/core/engine.h"
#include "platform/core/mathf.h"
#include "platform/presentation/particle_effect.h"

void HeadLook::Awake() { ClaimInstance(this); }

void HeadLook::Update() {
    const float f = eng::Mathf::Clamp01(eng::Time::deltaTime() * 5.0f);
    eng::AimConstraint* head = headConatraint.get();
    eng::Object* t = target.get();
    // A pooled enemy is parked under the map: looking at it would bend the head down.
    if (t && t->activeInHierarchy()) {
        if (eng::Object* p = pointer.get())
            p->transform().SetPosition(
                eng::Vector3::Lerp(p->transform().position(), t->transform().position() + eng::Vector3::up(), f));
        if (head) head->SetWeight(eng::Mathf::Lerp(head->weight(), 1.0f, f));
    } else if (head) {
        head->SetWeight(eng::Mathf::Lerp(head->weight(), 0.0f, f));
    }
}
