#pragma once
// A button: a click on it (press and release over it) raises onClick while it is
// interactable.
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/ui/pointer_events.h"

namespace eng {

class Button : public Behaviour, public IPointerClickHandler {
public:
    bool interactable = true;
    Event<> onClick;

    void OnPointerClick(const PointerEventData&) override {
        if (interactable) onClick.Invoke();
    }
};

}  // namespace eng
