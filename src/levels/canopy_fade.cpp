/*
 * Fades a visual towards fadedTo while the hero is within a radius of this object, and back to 0
 * otherwise.
 */
#include "levels/canopy_fade.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "player/player_controller.h"

eng::Object* CanopyFade::Hero() {
    // Looked up again whenever the weak reference is empty, so a replaced hero is found.
    if (!hero_) {
        if (PlayerController* p = PlayerController::Instance())
            hero_ = &p->gameObject();
        else
            hero_ = engine().FindWithTag("Player");
    }
    return hero_.get();
}

void CanopyFade::Update() {
    eng::Visual* v = visual.get();
    if (!v) return;
    bool under = false;
    if (eng::Object* h = Hero()) {
        const eng::Vector3 a = h->transform().position(), b = transform().position();
        // Height is ignored, and squared distances avoid a root.
        const float dx = a.x - b.x, dz = a.z - b.z;
        under = dx * dx + dz * dz <= radius * radius;
    }
    const float target = under ? fadedTo : 0.0f;
    const float step = speed * eng::Time::deltaTime();
    // The clamp stops overshoot: from 0.1 towards 0, a step of 0.2 gives 0, not -0.1.
    v->fade = v->fade < target ? std::min(target, v->fade + step) : std::max(target, v->fade - step);
}
