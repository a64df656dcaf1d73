/*
 * Both behaviours share one pose copy that does nothing while the target is gone, so the follower
 * keeps its last pose.
 */
#include "player/follow_rig.h"

#include "platform/core/object.h"

namespace {

void CopyPose(eng::Transform& to, const eng::WeakRef<eng::Object>& from) {
    if (eng::Object* t = from.get()) to.SetPositionAndRotation(t->transform().position(), t->transform().rotation());
}

}  // namespace

void FollowRig::LateUpdate() { CopyPose(transform(), target); }

void setPos::Start() { CopyPose(transform(), target); }
