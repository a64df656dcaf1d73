/*
 * Times the end of a debris object in two stages: Start schedules Freeze, which strips the pieces
 * of physics and then sets up both the sinking and the removal. Only the parent is moved, and the
 * pieces go down with it.
 */
#include "enemies/destroyed_objects.h"

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

void DestroyedObjects::Start() { Invoke("Freeze", kFreezeAfter, [this] { Freeze(); }); }

void DestroyedObjects::Freeze() {
    for (eng::Transform* child : transform().children()) {
        eng::Object& piece = child->gameObject();
        if (auto* body = piece.GetComponent<eng::Rigidbody>()) engine().Destroy(*body);
        if (auto* col = piece.GetComponent<eng::Collider>()) engine().Destroy(*col);
    }
    // About once a frame: the interval is the frame time when the sinking starts.
    InvokeRepeating("Sink", kSinkDelay, eng::Time::deltaTime(), [this] {
        transform().SetPosition(transform().position() + eng::Vector3::down() * (fallSpeed * eng::Time::deltaTime()));
    });
    // Counted from the freeze, so sinking lasts about 2 - 0.1 = 1.9 s and covers roughly 0.19
    // units at the default speed.
    engine().Destroy(gameObject(), kRemoveAfterFreeze);
}
