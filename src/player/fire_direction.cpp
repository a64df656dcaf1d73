/*
 * Turns a direction about the vertical by a base angle plus random noise, which leaves its length
 * and its height component as they were.
 */
#include "player/fire_direction.h"

#include <stdexcept>

#include "platform/core/quaternion.h"
#include "platform/core/random.h"

eng::Vector3 FireDirection::CalculateFinalForward(eng::Vector3 RawForward) const {
    float baseAngle = 0.0f;
    switch (InputBasedOn) {
        case FireDirectionInputType::ByAngle:
            baseAngle = Angle;
            break;
        case FireDirectionInputType::ByCustomVector:
            // Normalized() turns a vector shorter than 0.00001 into zero, and the angle
            // with a zero vector is 0.
            baseAngle = eng::Vector3::Angle(RawForward.Normalized(), RelativeVector.Normalized());
            break;
        default:
            throw std::logic_error("FireDirection: input type " + std::to_string(static_cast<int>(InputBasedOn)) +
                                   " is not implemented");
    }
    // With Angle 10 and RandomNoise 5 the whole turn lies between 5 and 15 degrees; with
    // RandomNoise 0 it is the base angle itself.
    const float noise = eng::Random::Range(-RandomNoise, RandomNoise);
    return eng::Quaternion::AngleAxis(baseAngle + noise, eng::Vector3::up()) * RawForward;
}
