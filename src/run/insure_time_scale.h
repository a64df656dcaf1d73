#pragma once
// Keeps the game frozen while the screen that carries it is shown: anything that
// sets the time scale back to 1 meanwhile (an advertisement closing) is undone in
// the same frame. Hiding the screen sets the time scale to 1.
#include "platform/core/behaviour.h"

class InsureTimeScale : public eng::Behaviour {
public:
    // Checked twice a frame: after the systems' updates (an ad closing) and after
    // the routines and invocations, so no scaled frame time slips through.
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void Insure();
};
