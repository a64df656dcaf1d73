#pragma once
// A horizontal slider: pressing or dragging on it sets the value from the pointer's
// place across the element's rectangle; a change raises onValueChanged.
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_events.h"

namespace eng {

class Slider : public Behaviour, public IPointerDownHandler, public IDragHandler {
public:
    bool interactable = true;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    // Shows the value as its fill amount, when set.
    WeakRef<Image> fillImage;
    Event<float> onValueChanged;

    float value() const { return value_; }
    float normalizedValue() const;
    // Clamps (and rounds for whole numbers); raises onValueChanged when it changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;

private:
    float Clean(float v) const;
    void FromPointer(Vector2 screen);
    float value_ = 0.0f;
};

}  // namespace eng
