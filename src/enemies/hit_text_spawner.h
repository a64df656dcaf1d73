#pragma once
// The floating damage numbers of the in-run interface: each hit the run rolls shows
// one number over the hit point (tracked on screen), yellow for a critical hit, for
// one second. The first spawner of a scene is `instance`; a later one removes itself.
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/single_instance.h"
#include "platform/core/vector3.h"
#include "run/run_neighbours.h"

class HitTextSpawner : public eng::Behaviour, public RunHitText, public eng::SingleInstance<HitTextSpawner> {
public:
    static constexpr float kLifeTime = 1.0f;

    // One number: a FollowRealworldInUI on the root and a Text among its children.
    eng::Template textTemplate;

    static HitTextSpawner* instance() { return Instance(); }

    void HitUI(eng::Vector3 hitPos, int damageAmount, bool isCritic) override;

    void Awake() override;

    // The standard number: 120 × 60 units, font 44, centred.
    static eng::Template DefaultTextTemplate();
};
