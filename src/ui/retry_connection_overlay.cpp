/*
 * Builds the overlay in one pass as a small object tree: an inactive root with its own canvas, and
 * under it a dimmer, a message and the Retry button with its label. Nothing is kept here; the
 * caller gets the root to switch on and off, and the button's listener owns the retry callback.
 */
#include "ui/retry_connection_overlay.h"

#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

eng::Object& BuildRetryConnectionOverlay(eng::Engine& engine, eng::Object* parent, std::function<void()> onRetry) {
    eng::Object& root = engine.CreateObject("RetryConnectionUI", parent);
    // Switched off before anything is added, so the half-built overlay never shows.
    root.SetActive(false);
    root.AddComponent<eng::Canvas>().sortingOrder = 200;  // over the screens and the toasts

    // The dimmer catches the pointer, so the game below cannot be played while offline.
    eng::Object& dim = engine.CreateObject("Dim", &root);
    auto& dimRect = eng::EnsureRect(dim);
    dimRect.StretchToParent();
    auto& dimImage = dim.AddComponent<eng::Image>();
    dimImage.sprite = "overlay_dim";
    dimImage.shape = eng::ImageShape::Rect;
    dimImage.color = {0.0f, 0.0f, 0.0f, 0.75f};

    eng::Object& label = engine.CreateObject("Message", &root);
    auto& labelRect = eng::EnsureRect(label);
    labelRect.SetSizeDelta({900, 200});
    labelRect.SetAnchoredPosition({0, 120});
    auto& text = label.AddComponent<eng::Text>();
    text.text = "No internet connection.\nConnect to play.";
    text.fontSize = 56.0f;
    text.alignment = eng::TextAnchor::MiddleCenter;
    text.raycastTarget = false;

    eng::Object& retry = engine.CreateObject("Retry", &root);
    auto& retryRect = eng::EnsureRect(retry);
    retryRect.SetSizeDelta({420, 140});
    retryRect.SetAnchoredPosition({0, -120});
    auto& retryLook = retry.AddComponent<eng::Image>();
    retryLook.sprite = "button_retry";
    retryLook.shape = eng::ImageShape::RoundedPanel;
    retryLook.color = {0.22f, 0.55f, 0.93f, 1};
    eng::Object& retryLabel = engine.CreateObject("Text", &retry);
    auto& retryLabelRect = eng::EnsureRect(retryLabel);
    retryLabelRect.StretchToParent();
    auto& retryText = retryLabel.AddComponent<eng::Text>();
    retryText.text = "Retry";
    retryText.fontSize = 48.0f;
    retryText.alignment = eng::TextAnchor::MiddleCenter;
    // The label fills the whole button, so it must let the pointer through to the button beneath
    // it.
    retryText.raycastTarget = false;
    auto& button = retry.AddComponent<eng::Button>();
    // The callback is moved into the listener, so `onRetry` must not be used after this. An empty
    // callback is skipped, since calling an empty std::function throws. A press does not hide the
    // overlay.
    button.onClick.AddListener(&button, [onRetry = std::move(onRetry)] {
        if (onRetry) onRetry();
    });
    return root;
}
