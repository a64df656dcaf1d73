#pragma once
// Small shared steps of the enemies and their world objects: sounds, pooled effects
// and the drop of one item, each safe when the scene lacks the service it uses.
#include <string>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/quaternion.h"
#include "platform/core/vector3.h"

namespace combat {

// Plays a sound effect through the scene's sound service, if there is one.
void PlaySound(const std::string& name);

// Takes an effect from the pool at the pose. A missing pool or an unknown id is
// logged with `who` and skipped, so a death or a blast is never left half done for
// the sake of its visual.
eng::Object* SpawnEffect(std::string_view id, eng::Vector3 position, eng::Quaternion rotation, std::string_view who);

// The hero's object: the scene's PlayerController, else an object tagged "Player"
// (scenes without the controller), else nullptr.
eng::Object* Hero();

// Clones `item` at `position` + (0, 1, 0), identity rotation; when it has a body it
// pops up and slightly backwards: impulse (up + forward × u) × 5 with u in [−0.6, 0],
// and a torque impulse up × [1, 2]. `forward` is the dropper's facing.
eng::Object& DropItem(const eng::Template& item, eng::Vector3 position, eng::Vector3 forward);

// The camera health bars turn to: the main camera, looked up once per frame.
eng::Object* MainCameraObject();

}  // namespace combat
