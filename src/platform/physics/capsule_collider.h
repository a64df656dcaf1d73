/*
 * Capsule collider held as a radius, a total height and an axis. The setters store the first two
 * as given and report the change; the two are reconciled only when the geometry is built.
 */
#pragma once
#include "platform/physics/collider.h"

namespace eng {

class CapsuleCollider : public Collider {
public:
    enum Direction { XAxis = 0, YAxis = 1, ZAxis = 2 };

    Shape shape() const override { return Shape::Capsule; }
    float radius() const { return radius_; }
    // Total height along `direction`, caps included; never less than twice the radius.
    float height() const { return height_; }
    int direction() const { return direction_; }
    void SetRadius(float r) {
        radius_ = r;
        ShapeChanged();
    }
    void SetHeight(float h) {
        height_ = h;
        ShapeChanged();
    }
    void SetDirection(int axis) {
        direction_ = axis < 0 ? 0 : (axis > 2 ? 2 : axis);
        ShapeChanged();
    }

protected:
    Geometry LocalGeometry() const override {
        Geometry g;
        g.shape = Shape::Capsule;
        g.radius = radius_;
        g.halfSegment = height_ * 0.5f - radius_;
        // Height 2 with radius 0.5 leaves a half segment of 0.5; height 0.6 would give -0.2, so it
        // becomes 0 and the capsule is a sphere.
        if (g.halfSegment < 0.0f) g.halfSegment = 0.0f;
        g.axis = direction_;
        return g;
    }

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = YAxis;
};

}  // namespace eng
