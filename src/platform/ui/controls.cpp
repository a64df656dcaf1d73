/*
 * Keeps a slider's value and a text field's string in step with the visuals that show them.
 * Pointer positions reach the slider through SetValue, and keystrokes reach the field through
 * SetText. Both store and show the new state before they raise the change event, so listeners find
 * the visuals already updated.
 */
#include <cmath>

#include <fmt/format.h>

#include "platform/core/mathf.h"
#include "platform/core/utf8.h"
#include "platform/input/input_system.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

namespace eng {

// [SECTION] Slider

float Slider::normalizedValue() const {
    // An empty range reads as 0 instead of dividing by zero. A reversed range works too: from 10
    // to 0, the value 4 gives -6 / -10 = 0.6.
    return maxValue != minValue ? (value_ - minValue) / (maxValue - minValue) : 0.0f;
}

float Slider::Clean(float v) const {
    float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
    v = Mathf::Clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clean(v);
    Show();
}

void Slider::Show() {
    const float t = Mathf::Clamp01(normalizedValue());
    if (Image* img = fillImage.get()) img->SetFillAmount(t);
    if (RectTransform* k = knob.get()) {
        // With both anchors at share t of the parent's width, the knob keeps its place when the
        // parent is resized.
        k->SetAnchors({t, 0.5f}, {t, 0.5f});
        k->SetAnchoredPosition({0, 0});
    }
    if (Text* label = valueText.get())
        label->text = valueFormat ? valueFormat(value_) : wholeNumbers ? fmt::format("{:.0f}", value_) : fmt::format("{:.2f}", value_);
}

void Slider::SetValue(float v) {
    float before = value_;
    SetValueWithoutNotify(v);
    // Compares cleaned values: with whole numbers, dragging from 3 to 3.2 rounds back to 3 and
    // raises no event.
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::FromPointer(Vector2 screen) {
    if (!interactable) return;
    Rect r = EnsureRect(gameObject()).worldRect();
    if (r.width <= 0.0f) return;
    // A pointer at 150 over a slider from 100 to 300 gives 0.25, which is 2.5 in a range of 0 to
    // 10.
    float t = Mathf::Clamp01((screen.x - r.x) / r.width);
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::OnPointerDown(const PointerEventData& e) { FromPointer(e.position); }
void Slider::OnDrag(const PointerEventData& e) { FromPointer(e.position); }

// [SECTION] InputField

void InputField::SetText(const std::string& t) {
    std::u32string cps = DecodeUtf8(t);
    // The limit counts code points, so the cut can't split a multi-byte character.
    if (characterLimit > 0 && cps.size() > static_cast<size_t>(characterLimit)) cps.resize(static_cast<size_t>(characterLimit));
    std::string clean = EncodeUtf8(cps);
    if (clean == text_) return;
    text_ = std::move(clean);
    Mirror();
    onValueChanged.Invoke(text_);
}

void InputField::Mirror() {
    if (Text* t = textComponent.get()) t->text = text_;
}

void InputField::Update() {
    if (!focused_ || !interactable) return;
    InputSystem* in = CurrentInput();
    if (!in) return;
    if (!in->typedText().empty()) {
        // Line breaks are not part of a one-line field.
        std::string typed;
        for (char c : in->typedText())
            if (c != '\n' && c != '\r') typed.push_back(c);
        SetText(text_ + typed);
    }
    if (in->GetKeyDown("Backspace") && !text_.empty()) {
        std::u32string cps = DecodeUtf8(text_);
        cps.pop_back();
        SetText(EncodeUtf8(cps));
    }
    if (in->GetKeyDown("Return")) {
        // Focus ends before the event, so a handler that calls Focus() again keeps the field
        // active.
        focused_ = false;
        onSubmit.Invoke(text_);
    }
}

}  // namespace eng
