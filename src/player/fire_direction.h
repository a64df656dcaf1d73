#pragma once
// How one bullet of a volley is turned away from the straight line to the target.
// A gun level holds one entry per bullet, fired in order.
#include <cstdint>

#include "platform/core/vector3.h"

enum class FireDirectionInputType : int32_t {
    ByAngle = 0,
    ByCustomVector = 1,
};

struct FireDirection {
    FireDirectionInputType InputBasedOn = FireDirectionInputType::ByAngle;
    // Reference direction for ByCustomVector.
    eng::Vector3 RelativeVector{};
    // Turn in degrees for ByAngle; positive turns clockwise seen from above.
    float Angle = 0.0f;
    // Half-width of a uniform spread added to the angle, in degrees.
    float RandomNoise = 0.0f;

    // `RawForward` turned about the world up axis by the base angle plus a uniform
    // draw in [-RandomNoise, RandomNoise]. An input type outside the enumeration throws
    // std::logic_error ("not implemented").
    eng::Vector3 CalculateFinalForward(eng::Vector3 RawForward) const;
};
