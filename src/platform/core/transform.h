#pragma once
// The pose of a scene object and its place in the hierarchy. Every object has
// exactly one; it lives inside the Object (obj.transform()). Children are kept in
// order (the UI draws in that order). World values of a child are computed from
// the parent chain on first read and kept until a pose up the chain (or the parent
// itself) changes, so a read in a frame where nothing above moved costs a copy.
#include <string_view>
#include <vector>

#include "platform/core/quaternion.h"
#include "platform/core/vector3.h"

namespace eng {

class Object;

// Told when the world pose of a transform it watches may have changed (its own
// pose, a parent's, its parent itself) or its object's layer changed. The physics
// world watches the transforms of its colliders, so a sync costs O(what moved).
class TransformObserver {
public:
    virtual void OnTransformChanged() = 0;

protected:
    ~TransformObserver() = default;
};

class Transform {
public:
    explicit Transform(Object& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Object& gameObject() const { return *owner_; }

    // [SECTION] Local pose
    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion q);
    // Both at once: one change for observers and the poses kept below, not two.
    void SetLocalPositionAndRotation(Vector3 p, Quaternion q);
    void SetLocalScale(Vector3 s);
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    // [SECTION] World pose
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    // Turns the object so that its forward is `f` (zero leaves it unchanged).
    void SetForward(Vector3 f);

    void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }
    void Translate(Vector3 delta, bool relativeToSelf = true);
    void Rotate(Vector3 eulerDeg, bool relativeToSelf = true);
    void RotateAround(Vector3 point, Vector3 axis, float angleDeg);

    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(Vector3 v) const { return rotation() * Vector3::Scale(lossyScale(), v); }

    // [SECTION] Hierarchy
    Transform* parent() const;
    Transform& root();
    // Re-parents. With worldPositionStays the world pose is kept, else the local pose.
    // Activity follows the new parent at once (callbacks included).
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform& GetChild(int index) const;
    // A direct child by name, or a path "a/b/c"; nullptr when absent.
    Transform* Find(std::string_view nameOrPath) const;
    bool IsChildOf(const Transform& other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    const std::vector<Transform*>& children() const { return children_; }

    // Bumped on every change of this transform's own pose (not its parents').
    unsigned version() const { return version_; }

    // [SECTION] Observers (the engine's systems; see TransformObserver)
    // Watches this transform: told after each change of its world pose or parent and
    // of its object's layer. Remove it before it goes; the transform does not own it.
    void AddObserver(TransformObserver& observer);
    void RemoveObserver(TransformObserver& observer);

private:
    friend class Object;
    friend class Engine;
    void Detach();
    void Changed();
    void NotifySubtree();
    void NotifySelf();
    void AddObservedBelow(int delta);
    // Drops the kept world pose of this transform and of every descendant.
    void InvalidateWorld();
    void ComputeWorld() const;

    Object* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    unsigned version_ = 0;
    std::vector<TransformObserver*> observers_;
    // Observers on this transform and every descendant: a change walks down only
    // into branches that someone watches.
    int observedBelow_ = 0;
    // The world pose as last computed (children only: a root's is its local pose).
    // Valid only when the parent's is too, so an invalid one has no valid descendant
    // and invalidation stops at the first invalid child.
    mutable Vector3 worldPosition_{};
    mutable Quaternion worldRotation_{};
    mutable Vector3 worldScale_{1, 1, 1};
    mutable bool worldValid_ = false;
    // Some child may keep its world pose (never false while one does).
    mutable bool childKept_ = false;
};

}  // namespace eng
