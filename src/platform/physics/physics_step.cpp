// [SECTION] Step
#include "platform/physics/physics_world_parts.h"

#include "platform/physics/rigidbody.h"

namespace eng {

using detail::ColliderProxy;
using detail::FromBt;
using detail::ProxyKind;
using detail::ProxyOf;
using detail::ToBt;

// Runs one fixed step, from queued transform changes to delivered contacts. The first loop over
// the bodies turns move requests into a kinematic pose or a one-step velocity; the second puts
// replaced velocities back and writes the new poses to the transforms. The loops communicate
// through proxy fields, so the flags are reset for every body before the first loop can skip it. A
// step of zero or less does nothing.
void PhysicsWorld::PhysicsStep(float fixedDelta) {
    if (fixedDelta <= 0.0f) return;
    Impl& im = *impl_;
    im.lastStep = fixedDelta;
    SyncTransforms();
    for (auto& ref : im.newBodies)
        if (Rigidbody* rb = ref.get(); rb && !rb->primary_ && rb->isActiveAndEnabled())
            Log::Warningf("Rigidbody on '{}' has no collider on its object or its children, so it does not move. "
                          "Add a collider to that object.",
                          rb->gameObject().name());
    im.newBodies.clear();

    for (ColliderProxy* p : im.bodies) {
        Rigidbody& rb = *p->body;
        btRigidBody* b = p->rigid();
        p->preStepVelocity = FromBt(b->getLinearVelocity());
        p->restoreAfterStep = false;
        p->movedKinematic = false;
        if (!rb.movePosition_ && !rb.moveRotation_) continue;
        bool turns = rb.moveRotation_.has_value();
        // Targets are the body object's pose; the shape may sit on a child.
        Vector3 targetPos = rb.movePosition_.value_or(rb.transform().position());
        Quaternion targetRot = rb.moveRotation_.value_or(rb.transform().rotation()).Normalized();
        // Carries the target from the body's object to the child that holds the shape. With an
        // offset of (1,0,0), a body target at (5,0,0) turned 180 degrees about y puts the child at
        // (4,0,0).
        if (p->offset) {
            targetPos = targetPos + targetRot * p->offsetPosition;
            targetRot = (targetRot * p->offsetRotation).Normalized();
        }
        // The request is used up here, so it acts for one step only.
        rb.movePosition_.reset();
        rb.moveRotation_.reset();
        btTransform target(ToBt(targetRot), ToBt(targetPos + targetRot * p->geometry.center));
        if (rb.isKinematic_) {
            // Bullet derives the kinematic velocity from the pose change over the step.
            b->setWorldTransform(target);
            p->movedKinematic = true;
        } else {
            // A dynamic body gets the velocity that covers the distance in this step: 0.1 m in
            // 0.02 s is 5 m/s. Its own velocity is saved first, or it would fly on at that speed
            // afterwards.
            p->restoreLinear = b->getLinearVelocity();
            p->restoreAngular = b->getAngularVelocity();
            btVector3 lin, ang;
            btTransformUtil::calculateVelocity(b->getWorldTransform(), target, fixedDelta, lin, ang);
            b->setLinearVelocity(lin);
            if (turns) b->setAngularVelocity(ang);
            b->activate(true);
            p->restoreAfterStep = true;
        }
    }

    if (crowdLayers_) SeparateCrowd(fixedDelta);
    // Zero substeps makes Bullet take one step of the given length instead of saving up time.
    im.world.stepSimulation(fixedDelta, 0, fixedDelta);

    // Moving bodies write their poses back.
    for (ColliderProxy* p : im.bodies) {
        btRigidBody* b = p->rigid();
        bool dynamic = !b->isStaticOrKinematicObject();
        if (p->restoreAfterStep) {
            b->setLinearVelocity(p->restoreLinear);
            b->setAngularVelocity(p->restoreAngular);
        }
        // Sleeping bodies kept their pose, and a kinematic one is written only if a request moved
        // it in this step.
        if (!(dynamic && b->isActive()) && !p->movedKinematic) continue;
        // The body's own proxy is in step with what it writes; its other parts
        // (and colliders under it) are queued by the writes as usual.
        im.dirty.muted = p;
        const btTransform& tr = b->getWorldTransform();
        Quaternion q = FromBt(tr.getRotation());
        Vector3 pos = FromBt(tr.getOrigin()) - q * p->geometry.center;
        if (p->offset) {
            // Move the body's object so that its child lands where the shape went.
            Transform& bt = p->body->transform();
            Quaternion bodyRot = (q * Quaternion::Inverse(p->offsetRotation)).Normalized();
            bt.SetPositionAndRotation(pos - bodyRot * p->offsetPosition, bodyRot);
        }
        Transform& t = p->collider->transform();
        if (p->offset) {
            // The pose is read back from the transform, not taken from pos and q, because
            // SyncProxy compares exactly and rounding would look like a move.
            p->position = t.position();
            p->rotation = t.rotation();
            p->rooted = false;
        } else if (t.parent() == nullptr) {
            t.SetLocalPositionAndRotation(pos, q);
            p->position = t.localPosition();
            p->rotation = t.localRotation();
            p->rooted = true;
        } else {
            t.SetPositionAndRotation(pos, q);
            p->position = t.position();
            p->rotation = t.rotation();
            p->rooted = false;
        }
        p->version = t.version();
        im.dirty.muted = nullptr;
    }

    GatherContacts();
    DeliverContacts();
}

}  // namespace eng
