/*
 * Stores each object's pose relative to its parent, derives world poses from the parent chain on
 * demand, and maintains the tree itself. World setters convert into the parent's space and go
 * through the local setters, which end in Changed: it bumps the version, drops kept world poses
 * and then tells observers. Reads run the other way, with ComputeWorld pulling the parent's pose
 * first. Observer counts are kept on every ancestor, so linking and unlinking must move them along
 * with the subtree.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

namespace eng {

// [SECTION] Local pose

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Changed();
}
void Transform::SetLocalRotation(Quaternion q) {
    // Normalised on every write, so repeated small turns do not let the length drift.
    localRotation_ = q.Normalized();
    Changed();
}
void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
    localPosition_ = p;
    localRotation_ = q.Normalized();
    Changed();
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    Changed();
}

void Transform::Changed() {
    ++version_;
    // Invalidation comes before the notice, so an observer that reads the world pose gets the new
    // one.
    InvalidateWorld();
    if (observedBelow_ > 0) NotifySubtree();
}

// [SECTION] Observers

void Transform::AddObserver(TransformObserver& observer) {
    // An observer added twice is told twice and counted twice; each RemoveObserver call takes off
    // one entry.
    observers_.push_back(&observer);
    AddObservedBelow(1);
}

void Transform::RemoveObserver(TransformObserver& observer) {
    auto it = std::find(observers_.begin(), observers_.end(), &observer);
    // An unknown observer must leave the counts alone, or ancestors would stop notifying branches
    // that are still watched.
    if (it == observers_.end()) return;
    observers_.erase(it);
    AddObservedBelow(-1);
}

void Transform::AddObservedBelow(int delta) {
    // Starts at this transform, so observedBelow_ includes its own observers as well as those of
    // its descendants.
    for (Transform* t = this; t; t = t->parent_) t->observedBelow_ += delta;
}

void Transform::NotifySelf() {
    // Index loop: an observer may (indirectly) add or remove observers here.
    for (size_t i = 0; i < observers_.size(); ++i) observers_[i]->OnTransformChanged();
}

void Transform::NotifySubtree() {
    NotifySelf();
    for (Transform* c : children_)
        if (c->observedBelow_ > 0) c->NotifySubtree();
}

// [SECTION] World pose

void Transform::InvalidateWorld() {
    if (parent_) {
        if (!worldValid_) return;  // nothing below is valid either
        worldValid_ = false;
    }
    // A walker's every step writes its pose twice: the second write need not visit
    // the children the first one reached.
    if (!childKept_) return;
    // Cleared before the walk; ComputeWorld sets it again as soon as a child keeps a pose.
    childKept_ = false;
    for (Transform* c : children_)
        if (c->worldValid_) c->InvalidateWorld();
}

// Needs a parent. Reading the parent's pose recurses upward until it meets a kept pose or the
// root. With an unrotated parent at (10,0,0) and scale 2, a local position of (1,0,0) becomes
// (12,0,0).
void Transform::ComputeWorld() const {
    // The same arithmetic as walking the chain on every read, so the kept values are
    // bit for bit what that gave.
    const Vector3 parentPosition = parent_->position();
    const Quaternion parentRotation = parent_->rotation();
    const Vector3 parentScale = parent_->lossyScale();
    worldPosition_ = parentPosition + parentRotation * Vector3::Scale(parentScale, localPosition_);
    worldRotation_ = (parentRotation * localRotation_).Normalized();
    worldScale_ = Vector3::Scale(parentScale, localScale_);
    worldValid_ = true;
    // Without this mark the parent's next change would not reach the pose just kept here.
    parent_->childKept_ = true;
}

Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    if (!worldValid_) ComputeWorld();
    return worldPosition_;
}
Quaternion Transform::rotation() const {
    if (!parent_) return localRotation_;
    if (!worldValid_) ComputeWorld();
    return worldRotation_;
}
Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    if (!worldValid_) ComputeWorld();
    return worldScale_;
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    return position() + rotation() * Vector3::Scale(lossyScale(), p);
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    Vector3 s = lossyScale();
    Vector3 local = Quaternion::Inverse(rotation()) * (p - position());
    // Undoes TransformPoint in reverse order: move, turn, then scale. A zero scale axis has no
    // inverse, so its coordinate becomes 0: scale (2,1,0) turns (4,3,5) into (2,3,0).
    auto inv = [](float v) { return v != 0.0f ? 1.0f / v : 0.0f; };
    return Vector3::Scale(local, {inv(s.x), inv(s.y), inv(s.z)});
}

void Transform::SetPosition(Vector3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::SetRotation(Quaternion q) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

// Makes two separate changes, so observers are told twice, unlike with
// SetLocalPositionAndRotation.
void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::SetForward(Vector3 f) {
    // The limit is on the squared length, so directions shorter than about 1e-6 are ignored.
    if (f.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(f, Vector3::up()));
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
    Vector3 d = worldPoint - position();
    if (d.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::Translate(Vector3 delta, bool relativeToSelf) {
    // A relative delta is turned by the world rotation but not scaled, so its length stays in
    // world units.
    SetPosition(position() + (relativeToSelf ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulerDeg, bool relativeToSelf) {
    Quaternion q = Quaternion::Euler(eulerDeg);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeToSelf)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angleDeg) {
    Quaternion q = Quaternion::AngleAxis(angleDeg, axis);
    // Swings the offset from the point, then turns the object by the same amount: 180 degrees
    // about the y axis through the origin takes (1,0,0) to (-1,0,0).
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

// [SECTION] Hierarchy

Transform* Transform::parent() const { return parent_; }

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

void Transform::Detach() {
    if (!parent_) return;
    // Must run while parent_ is still set, since the old ancestors are reached through it.
    for (Transform* t = parent_; t; t = t->parent_) t->observedBelow_ -= observedBelow_;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    InvalidateWorld();  // the subtree's world poses no longer include the old parent's
}

bool Transform::IsChildOf(const Transform& other) const {
    // Starts at this transform, so it counts as its own child; SetParent relies on that to refuse
    // itself as parent.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Objects whose removal has begun are freed at the end of the frame: no live
    // transform may point at one, and none may leave the tree that is going.
    if (owner_->removed_ || (newParent && newParent->owner_->removed_)) {
        Log::Errorf("SetParent: cannot move '{}' under '{}' while {} is being removed", owner_->name(),
                    newParent ? newParent->owner_->name() : std::string("the scene root"),
                    owner_->removed_ ? "it" : "the new parent");
        return;
    }
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Errorf("SetParent: cannot put '{}' under its own child '{}'", owner_->name(), newParent->owner_->name());
        return;
    }
    // Read before Detach, because afterwards the old parent no longer contributes to the world
    // pose.
    Vector3 p = position();
    Quaternion r = rotation();
    Vector3 s = lossyScale();
    Detach();
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(this);
        // Mirrors the subtraction in Detach, adding the whole subtree's observers to the new
        // ancestors.
        for (Transform* t = newParent; t; t = t->parent_) t->observedBelow_ += observedBelow_;
    }
    if (worldPositionStays) {
        SetPosition(p);
        SetRotation(r);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        // World scale 6 under a parent of scale 3 gives local 2. Under a zero axis the world value
        // is kept as the local one.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        SetLocalScale({div(s.x, ps.x), div(s.y, ps.y), div(s.z, ps.z)});
    }
    // Also needed when the local pose is kept: observers must hear of the new parent, and no
    // setter has run.
    Changed();
    // These calls come last so that whatever they run finds the new links and pose in place.
    owner_->engine().RefreshActivity(*owner_);
    owner_->engine().NotifyParentChanged(*owner_);
}

Transform& Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        throw std::out_of_range("Transform '" + owner_->name() + "': child index " + std::to_string(index) +
                                " out of range");
    return *children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        // The first child of that name in sibling order is taken, with no going back: if it lacks
        // the rest of the path, a later namesake is not tried.
        for (Transform* c : t->children_)
            if (c->owner_->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    // An empty path never leaves this transform and gives nullptr. "a/" gives the child "a", as
    // nothing is left after the slash.
    return t == this ? nullptr : const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, so the index counts the other siblings: in A, B, C, moving A to 2
    // gives B, C, A, and 9 does the same.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

}  // namespace eng
