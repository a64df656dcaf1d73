#pragma once
// A show/hide toggle for one panel: the first press shows it, the second hides it.
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"

class OpenUI : public eng::Behaviour {
public:
    eng::WeakRef<eng::Object> panel;
    bool _switch = false;

    void OpenClose();
};
