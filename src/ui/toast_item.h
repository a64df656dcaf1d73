#pragma once
// The on-screen panel of a toast: its message, the fade, and the sideways flick
// that dismisses it. The panel takes no clicks (only its close control is a
// button): it watches the pointer itself, so a press on it starts the flick
// (StartSwapping, StopSwapping on release) while a tap still reaches the control
// under it; a press that turns into a flick ends without a click. All timing is
// unscaled.
#include <memory>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/vector2.h"
#include "platform/core/vector3.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

class Toast;

class ToastItem : public eng::Behaviour {
public:
    eng::WeakRef<eng::RectTransform> rectTransform;
    eng::WeakRef<eng::Text> text;
    eng::WeakRef<eng::RectTransform> closeControl;  // presses on it are the close button's
    int marginHight = 60;               // panel height beyond the text's preferred height
    bool DataSet = false;
    eng::Vector3 initScale{1, 1, 1};
    eng::Vector3 swapScale{1.1f, 1.1f, 1.0f};
    bool swapping = false;
    bool removeSwapping = false;
    float initialXPosition = 0.0f;
    float removeSwappingSenseLimit = 150.0f;
    std::shared_ptr<Toast> toast;
    float changeScaleSpeed = 10.0f;
    float changePositionSpeed = 10.0f;
    float MouseXInput = 0.0f;
    float deltaPosition = 2.0f;
    float initialXMousePos = 0.0f;

    // The close control: request fading.
    void Close();
    void StartSwapping();
    void StopSwapping();
    // Removes the panel object.
    void Destroy();
    void SetData(const std::string& message, std::shared_ptr<Toast> owner, eng::Vector2 startPosition);
    // Sets the panel's height to the text's preferred height + marginHight and returns it.
    float GetPreferredHight();

    void Update() override;

protected:
    void Awake() override;

private:
    void FadeCheck(float current, float total);
    void FadeText(float amount);
    float PointerX() const;
    // Starts and ends the flick from the pointer's press and release over the panel.
    void WatchPointer();
};
