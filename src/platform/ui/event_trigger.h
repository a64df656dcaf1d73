/*
 * Passes eight pointer callbacks on to eight events, one for each, with no state or filtering of
 * its own. Listeners run synchronously inside the UI system's call, so an object can react to the
 * pointer without a handler class written for it.
 */
#pragma once
// Wires pointer events of an element to listeners set in the scene (the toast's
// press and release, the joystick's touch zone).
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/ui/pointer_events.h"

namespace eng {

// Implementing a handler interface is what makes a component a taker of that event, so this one
// counts as a taker of all eight, with or without listeners.
class EventTrigger : public Behaviour,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    // The data is passed by reference and lives only for the call; a listener that needs it later
    // has to copy the fields.
    Event<const PointerEventData&> onPointerDown, onPointerUp, onPointerClick, onPointerEnter, onPointerExit,
        onBeginDrag, onDrag, onEndDrag;

    void OnPointerDown(const PointerEventData& e) override { onPointerDown.Invoke(e); }
    void OnPointerUp(const PointerEventData& e) override { onPointerUp.Invoke(e); }
    void OnPointerClick(const PointerEventData& e) override { onPointerClick.Invoke(e); }
    void OnPointerEnter(const PointerEventData& e) override { onPointerEnter.Invoke(e); }
    void OnPointerExit(const PointerEventData& e) override { onPointerExit.Invoke(e); }
    void OnBeginDrag(const PointerEventData& e) override { onBeginDrag.Invoke(e); }
    void OnDrag(const PointerEventData& e) override { onDrag.Invoke(e); }
    void OnEndDrag(const PointerEventData& e) override { onEndDrag.Invoke(e); }
};

}  // namespace eng
