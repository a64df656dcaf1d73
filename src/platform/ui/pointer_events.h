#pragma once
// Pointer events and the interfaces of the components that take them. The UI
// system sends each event to the nearest object, from the element under the
// pointer up through its parents, that has a component taking that event.
#include "platform/core/vector2.h"
#include "platform/core/weak_ref.h"

namespace eng {

class Object;

// Transient: valid during the call only.
struct PointerEventData {
    Vector2 position;       // screen pixels
    Vector2 delta;          // movement this frame
    Vector2 pressPosition;  // where the pointer went down
    Object* hovered = nullptr;  // topmost raycast target under the pointer, or nullptr
    float scrollDelta = 0.0f;   // wheel notches this frame, positive away from the player
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};

// The mouse wheel turned while the pointer was over the element.
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(const PointerEventData& e) = 0;
};

}  // namespace eng
