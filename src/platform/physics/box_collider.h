/*
 * Box collider that stores its full size and hands the base class unscaled half extents; changing
 * the size calls ShapeChanged, so a registered box is rebuilt before its next use.
 */
#pragma once
#include "platform/physics/collider.h"

namespace eng {

class BoxCollider : public Collider {
public:
    Shape shape() const override { return Shape::Box; }
    // Full size along the object's local axes.
    Vector3 size() const { return size_; }
    void SetSize(Vector3 s) {
        size_ = s;
        ShapeChanged();
    }

protected:
    Geometry LocalGeometry() const override {
        Geometry g;
        g.shape = Shape::Box;
        g.halfExtents = size_ * 0.5f;
        return g;
    }

private:
    Vector3 size_{1, 1, 1};
};

}  // namespace eng
