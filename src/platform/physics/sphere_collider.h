#pragma once
#include "platform/physics/collider.h"

namespace eng {

class SphereCollider : public Collider {
public:
    Shape shape() const override { return Shape::Sphere; }
    float radius() const { return radius_; }
    // Scaled by the largest axis of the object's lossy scale.
    void SetRadius(float r) {
        radius_ = r;
        ShapeChanged();
    }

protected:
    Geometry LocalGeometry() const override {
        Geometry g;
        g.shape = Shape::Sphere;
        g.radius = radius_;
        return g;
    }

private:
    float radius_ = 0.5f;
};

}  // namespace eng
