#pragma once
// A visible UI element: a colour and whether it catches the pointer. It lives on an
// object with a RectTransform (added on creation when missing) under a Canvas.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/ui/color.h"
#include "platform/ui/rect_transform.h"

namespace eng {

class Canvas;

class Graphic : public Behaviour {
public:
    Color color = Color::white();
    // Only raycast targets are found under the pointer.
    bool raycastTarget = true;

    RectTransform& rectTransform() const { return EnsureRect(gameObject()); }
    // The nearest canvas above (or on) this element, or nullptr.
    Canvas* canvas() const;
    // One line for the tree dump: kind and visible state.
    virtual std::string Describe() const = 0;

protected:
    void Awake() override { EnsureRect(gameObject()); }
};

std::string DescribeColor(const Color& c);

}  // namespace eng
