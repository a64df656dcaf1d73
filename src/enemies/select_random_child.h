#pragma once
// On a decoration: keeps one of its children, chosen at random each time the scene
// loads, and removes the others.
#include "platform/core/behaviour.h"

class selectRandomChild : public eng::Behaviour {
public:
    void Start() override;
};
