#pragma once
// The warning of a boss's strike: a flat disc on the ground that shows the area the
// strike will hit (dark) and fills from its centre (bright) over the wind-up, so the
// player sees where and when it lands and can step out. The strike itself is the
// boss's: it asks Contains() at the end of the wind-up. The telegraph removes itself
// kLinger seconds after its wind-up, also when the boss died meanwhile.
//
//   Telegraph (this; at the ground point)
//     Area   Visual: flat cylinder of the full radius
//     Fill   Visual: flat cylinder growing from 0 to the full radius
#include "platform/core/behaviour.h"
#include "platform/core/vector3.h"
#include "platform/core/weak_ref.h"

namespace eng {
class Engine;
class Visual;
}  // namespace eng

class Telegraph : public eng::Behaviour {
public:
    // Seconds the full disc stays after the wind-up, as the strike's flash.
    static constexpr float kLinger = 0.15f;
    // Height of the discs above the ground point, against z-fighting with the floor.
    static constexpr float kLift = 0.02f;

    float radius = 2.5f;    // world units, on the ground plane
    float duration = 1.0f;  // the wind-up, scaled seconds
    float elapsed = 0.0f;
    eng::WeakRef<eng::Visual> fill;

    // A telegraph on the ground at `at` (its y is the ground height).
    static Telegraph& Create(eng::Engine& engine, eng::Vector3 at, float radius, float duration);

    // 0 at the start of the wind-up, 1 at its end.
    float Progress() const;
    // `p` lies inside the area (distance on the ground plane; height does not count).
    bool Contains(eng::Vector3 p) const;
    // The same test for an area of `radius` round `centre`.
    static bool Covers(eng::Vector3 centre, float radius, eng::Vector3 p);

    void Update() override;

private:
    void ShowFill();
};
