#pragma once
// A horizontal slider: pressing or dragging on it sets the value from the pointer's
// place across the element's rectangle; a change raises onValueChanged. What shows
// the value (each optional): the fill image, the knob (its anchors follow the value
// across the track) and a text with the value as `valueFormat` writes it.
#include <functional>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace eng {

class Slider : public Behaviour, public IPointerDownHandler, public IDragHandler {
public:
    bool interactable = true;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    // Shows the value as its fill amount, when set.
    WeakRef<Image> fillImage;
    WeakRef<RectTransform> knob;
    WeakRef<Text> valueText;
    // The value's text; unset: whole numbers as they are, others with two decimals.
    std::function<std::string(float)> valueFormat;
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
    void Show();
    void FromPointer(Vector2 screen);
    float value_ = 0.0f;
};

}  // namespace eng
