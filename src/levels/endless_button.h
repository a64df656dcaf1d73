#pragma once
// The menu's endless control with the best endless score ("Best: 1234"): the
// backpack labelled "ENDLESS MODE"; when the level loads, the saved run is cleared
// and the endless request stored.
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"

namespace eng {
class Text;
}
class BackpackUI;

class EndlessButton : public eng::Behaviour {
public:
    eng::WeakRef<eng::Text> bestScoreTxt;
    int bestScore = 0;
    eng::WeakRef<BackpackUI> backpackUI;

    void OnClick();

    void Awake() override;
    void Start() override;
};
