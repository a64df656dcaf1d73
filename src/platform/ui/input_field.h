#pragma once
// A one-line text input. A click focuses it; while focused it takes the text typed
// on the keyboard, "Backspace" removes the last character, "Return" submits and
// ends the editing. The text is mirrored into `textComponent` when set.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/text.h"

namespace eng {

class InputField : public Behaviour, public IPointerClickHandler {
public:
    bool interactable = true;
    // Most characters (code points) kept; 0 for no limit.
    int characterLimit = 0;
    WeakRef<Text> textComponent;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onSubmit;

    const std::string& text() const { return text_; }
    void SetText(const std::string& t);
    bool isFocused() const { return focused_; }
    void Focus() { focused_ = interactable; }
    void Unfocus() { focused_ = false; }

    void OnPointerClick(const PointerEventData&) override { Focus(); }
    void Update() override;
    void OnDisable() override { focused_ = false; }

private:
    void Mirror();
    std::string text_;
    bool focused_ = false;
};

}  // namespace eng
