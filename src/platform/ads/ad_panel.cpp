/*
 * Builds the ad screen and keeps it in step with the desktop provider. Create lays out the objects
 * and fills the panel's references; Awake subscribes to the provider's opened and closed events,
 * which show and hide the canvas, and passes presses of the close button on to it. Update rewrites
 * the countdown from the provider's remaining seconds. The provider is a raw pointer, so later
 * uses first check that the weak SDK handle is still alive.
 */
#include "platform/ads/ad_panel.h"

#include <fmt/format.h>

#include "platform/ads/advertising.h"
#include "platform/ads/desktop_ad_provider.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace eng {

namespace {
RectTransform& Stretch(Object& o) {
    RectTransform& r = EnsureRect(o);
    r.StretchToParent();
    r.SetAnchoredPosition({0, 0});
    return r;
}

// Both anchors are the same point, so `size` is the label's own size and does not stretch with the
// parent. Labels ignore the pointer, so the one on the close button does not take its presses.
Text& AddLabel(Engine& e, Object& parent, const std::string& name, float fontSize, Vector2 anchor, Vector2 size) {
    Object& o = e.CreateObject(name, &parent);
    RectTransform& r = EnsureRect(o);
    r.SetAnchors(anchor, anchor);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition({0, 0});
    Text& t = o.AddComponent<Text>();
    t.fontSize = fontSize;
    t.alignment = TextAnchor::MiddleCenter;
    t.raycastTarget = false;
    return t;
}
}  // namespace

Object& AdPanel::Create(Engine& e) {
    Object* root = nullptr;
    e.Build([&] {
        root = &e.CreateObject("AdPanel");
        // Awake connects closeButton only if it is already set, so the references below must be
        // filled before Awake runs.
        AdPanel& panel = root->AddComponent<AdPanel>();

        Object& canvasObject = e.CreateObject("AdScreen", root);
        canvasObject.AddComponent<Canvas>().sortingOrder = kSortingOrder;
        Object& backdrop = e.CreateObject("Backdrop", &canvasObject);
        Stretch(backdrop);
        backdrop.AddComponent<Image>().color = Color(0.05f, 0.05f, 0.08f, 0.96f);

        panel.title = &AddLabel(e, canvasObject, "Title", 64, {0.5f, 0.6f}, {900, 120});
        panel.countdown = &AddLabel(e, canvasObject, "Countdown", 48, {0.5f, 0.45f}, {900, 100});

        Object& close = e.CreateObject("Close", &canvasObject);
        RectTransform& r = EnsureRect(close);
        // Anchor and pivot share the top right corner, so the offset leaves a margin of 40 units
        // there whatever the canvas size.
        r.SetAnchors({1, 1}, {1, 1});
        r.SetPivot({1, 1});
        r.SetSizeDelta({200, 120});
        r.SetAnchoredPosition({-40, -40});
        close.AddComponent<Image>().color = Color(0.25f, 0.25f, 0.3f, 1.0f);
        panel.closeButton = &close.AddComponent<Button>();
        Text& closeText = AddLabel(e, close, "Label", 40, {0.5f, 0.5f}, {200, 120});
        closeText.text = "Close";

        panel.screen = &canvasObject;
        canvasObject.SetActive(false);
    });
    e.DontDestroyOnLoad(*root);
    return *root;
}

std::string AdPanel::CountdownText(bool rewarded, int secondsLeft) {
    if (secondsLeft > 0) return rewarded ? fmt::format("Reward in {} s", secondsLeft) : fmt::format("Ad ends in {} s", secondsLeft);
    // The closed-too-early toast asks the player to wait for exactly this line.
    return rewarded ? "Reward Granted" : "You can close the ad";
}

void AdPanel::Awake() {
    Advertising* ads = Advertising::Of(engine());
    auto* provider = ads ? dynamic_cast<DesktopAdProvider*>(&ads->sdk()) : nullptr;
    if (!provider) return;  // another SDK draws its own ads
    // Set only after the cast succeeded: otherwise sdk_ stays empty and counts as expired, and
    // Refresh and OnDestroy return before touching the null provider_.
    sdk_ = ads->sdkHandle();
    provider_ = provider;
    provider->onScreenOpened.AddListener(this, [this](const DesktopAdProvider::Screen& s) {
        Open(s.format == AdFormat::Rewarded);
    });
    provider->onScreenClosed.AddListener(this, [this] {
        if (screen) screen->SetActive(false);
    });
    if (closeButton)
        closeButton->onClick.AddListener(this, [this] {
            if (!sdk_.expired()) provider_->Close();
        });
}

void AdPanel::Open(bool rewarded) {
    rewarded_ = rewarded;
    if (title) title->text = rewarded ? "Rewarded advertisement" : "Advertisement";
    if (screen) screen->SetActive(true);
    // Written at once, so the screen does not open with the previous ad's last line.
    Refresh();
}

void AdPanel::Refresh() {
    if (sdk_.expired() || !provider_->screen() || !countdown) return;
    countdown->text = CountdownText(rewarded_, provider_->SecondsLeft());
}

void AdPanel::Update() { Refresh(); }

void AdPanel::OnDestroy() {
    // The listeners capture this panel, so a provider that outlives it must drop them.
    if (sdk_.expired()) return;
    provider_->onScreenOpened.RemoveAllListeners(this);
    provider_->onScreenClosed.RemoveAllListeners(this);
}

}  // namespace eng
