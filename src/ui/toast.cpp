/*
 * Slides a toast's panel to its slot and ages it. Death passes through flags: startDie leads to
 * DieAnim, ToastItem fades the text and sets endDie, and IsDead follows.
 */
#include "ui/toast.h"

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "ui/toast_item.h"

void Toast::Run() {
    if (IsDead) return;
    float dt = eng::Time::unscaledDeltaTime();
    if (ToastItem* item = toastItem.get()) {
        eng::Transform& t = item->transform();
        t.SetLocalPosition(eng::Vector3::MoveTowards(t.localPosition(), {0.0f, targetYPosition, 0.0f}, Speed * dt));
    }
    // A drag stops the ageing and the death steps, but not the slide above.
    if (PauseTime) return;
    currentLifeTime += dt;
    if (startDie)
        DieAnim = true;
    else if (currentLifeTime >= totalLifeTime)
        startDie = true;
    if (endDie) IsDead = true;
}
