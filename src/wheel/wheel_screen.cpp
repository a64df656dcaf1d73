#include "wheel/wheel_screen.h"

#include <string>

#include "audio/sfx_service.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "ui/toast_system.h"
#include "ui/ui_service.h"
#include "ui/icon_catalogue.h"
#include "ui/widgets.h"
#include "wheel/purchase_spin.h"
#include "wheel/wheel_of_fortune.h"
#include "wheel/wheel_of_fortune_manager.h"
#include "wheel/wheel_of_fortune_time_manager.h"

namespace {

using eng::Object;

// Diameter of the disc. Plate distance and pointer height follow from it: 0.32 * 860 = 275.2 from
// the centre, and 120 + 430 + 20 = 570 above the middle of the screen.
constexpr float kWheelSize = 860.0f;

using widgets::AddImage;
using widgets::Label;
using widgets::Node;
using widgets::FitFontSize;

// The wheel screen's buttons: a "button" panel with its label in 52.
eng::Button& MakeButton(eng::Engine& e, const std::string& name, Object& parent, const std::string& text,
                        eng::Vector2 size, eng::Vector2 at, eng::Color color) {
    return widgets::MakeButton(e, name, parent, text, {0.5f, 0.5f}, size, at, color, 52.0f);
}

std::string PriseLabel(const WheelSegmentData& s) {
    switch (s.priseType) {
        case PriseType::Gems: return "\U0001F48E " + std::to_string(s.gemsAmount);
        case PriseType::FreeRevive: return "\u2764 REVIVE";
        case PriseType::Null: return "\U0001F340";
    }
    // Reached only by a value outside the three cases; the plate then stays blank.
    return {};
}

const eng::Color kSegmentColors[] = {
    {0.95f, 0.45f, 0.35f, 1}, {0.30f, 0.65f, 0.90f, 1}, {0.98f, 0.78f, 0.25f, 1}, {0.45f, 0.80f, 0.45f, 1}};

}  // namespace

WheelOfFortune& BuildWheelScreen(eng::Engine& e, const SceneUI& ui, const WheelData& data) {
    Object& root = e.CreateObject("WheelScreen", ui.canvas);
    eng::EnsureRect(root).StretchToParent();
    // Takes the pointer, so nothing of the menu under it can be pressed.
    AddImage(root, "overlay", eng::ImageShape::Rect, {0.05f, 0.06f, 0.12f, 0.92f}, true);

    auto& time = root.AddComponent<WheelOfFortuneTimeManager>();
    auto& counter = root.AddComponent<WheelOfFortuneManager>();
    counter.spinTimeManager = &time;
    counter.toastManager = ui.toasts;
    auto& wheel = root.AddComponent<WheelOfFortune>();
    wheel.spinManager = &counter;
    wheel.ToastManager = ui.toasts;
    wheel.Apply(data);

    // Clear of the close button at its right (x 355 and beyond): one line, smaller if need be.
    Label(e, "WheelTitle", root, "WHEEL OF FORTUNE", FitFontSize("WHEEL OF FORTUNE", 84, 680), {690, 120}, {0, 760});

    Object& disc = Node(e, "Wheel", root, {kWheelSize, kWheelSize}, {0, 120});
    AddImage(disc, "wheel_circle", eng::ImageShape::Circle, {0.16f, 0.18f, 0.30f, 1});
    wheel.wheel = disc.GetComponent<eng::RectTransform>();
    const float per = 360.0f / static_cast<float>(data.segments.size());
    for (size_t i = 0; i < data.segments.size(); ++i) {
        // Segment i sits at the top while the wheel's angle is (i + 0.5) segments,
        // which is how the wheel reads the segment under the pointer.
        Object& seg = Node(e, "Segment_" + std::to_string(i), disc, {kWheelSize, kWheelSize}, {0, 0});
        seg.transform().SetLocalEulerAngles({0, 0, -(static_cast<float>(i) + 0.5f) * per});
        Object& plate = Node(e, "Plate", seg, {210, 150}, {0, kWheelSize * 0.32f});
        AddImage(plate, "panel", eng::ImageShape::RoundedPanel, kSegmentColors[i % 4]);
        Label(e, "PriseText", plate, PriseLabel(data.segments[i]), 40, {210, 150}, {0, 0});
        Object& glow = Node(e, "Glow", seg, {250, 190}, {0, kWheelSize * 0.32f});
        AddImage(glow, "glow_ring", eng::ImageShape::Ring, {1.0f, 0.95f, 0.55f, 1});
        glow.transform().SetLocalScale({0, 0, 0});
        WheelOfFortuneItem item;
        item.rectTransform = seg.GetComponent<eng::RectTransform>();
        item.priseType = data.segments[i].priseType;
        item.gemsAmount = data.segments[i].gemsAmount;
        wheel.items.push_back(item);
    }
    Object& hub = Node(e, "WheelHub", disc, {120, 120}, {0, 0});
    AddImage(hub, "hub_circle", eng::ImageShape::Circle, {0.95f, 0.95f, 1.0f, 1});

    // The pointer at the top, pointing down into the wheel.
    Object& pointer = Node(e, "WheelPointer", root, {110, 110}, {0, 120 + kWheelSize / 2 + 20});
    AddImage(pointer, "arrow", eng::ImageShape::Triangle, {1.0f, 0.9f, 0.3f, 1});
    pointer.transform().SetLocalEulerAngles({0, 0, -90});

    // The result, over the lower half of the wheel so the winning segment at the top
    // stays in view; it takes no clicks.
    Object& banner = Node(e, "WheelResultBanner", root, {900, 200}, {0, -60});
    AddImage(banner, "banner_panel", eng::ImageShape::RoundedPanel, {0.10f, 0.08f, 0.20f, 0.92f});
    Label(e, "WheelResultCaption", banner, "YOU WON", 44, {860, 60}, {0, 55}).raycastTarget = false;
    wheel.resultText = &Label(e, "WheelResultText", banner, "", 72, {860, 110}, {0, -25});
    wheel.resultText->color = {1.0f, 0.88f, 0.3f, 1};
    wheel.resultText->raycastTarget = false;
    banner.SetActive(false);
    wheel.resultBanner = &banner;

    counter.spinsAvailableText = &Label(e, "SpinsAvailableText", root, "", 52, {900, 80}, {0, -390});

    auto& spin = MakeButton(e, "SpinButton", root, "SPIN", {520, 160}, {0, -540}, {0.30f, 0.70f, 0.35f, 1});
    counter.spinButtonPlate = spin.gameObject().GetComponent<eng::Image>();
    if (eng::Transform* label = spin.transform().Find("Text"))
        counter.spinButtonText = label->gameObject().GetComponent<eng::Text>();
    spin.onClick.AddListener(&wheel, [w = eng::WeakRef<WheelOfFortune>(&wheel)] {
        if (WheelOfFortune* x = w.get()) x->StartSpin();
    });
    // Paid by watching an ad: always within reach, so always bright.
    auto& ad = MakeButton(e, "PurchaseSpinButton", root, "\u25B6 +1 SPIN", {520, 130}, {0, -720},
                          {0.55f, 0.35f, 0.85f, 1});
    widgets::AddIcon(Node(e, "AdIcon", ad.gameObject(), {0, 0.5f}, {96, 96}, {16, 0}), "offer_icon",
                     IconFile(IconFamily::Offer, "ExtraSpin"));
    auto& purchase = ad.gameObject().AddComponent<PurchaseSpin>();
    purchase.spinManager = &counter;
    purchase.toastManager = ui.toasts;

    auto& close = MakeButton(e, "WheelCloseButton", root, "\u2715", {130, 130}, {420, 760}, {0.85f, 0.3f, 0.3f, 1});
    close.onClick.AddListener(&root, [s = eng::WeakRef<UIService>(ui.uiService)] {
        if (SFXService* sfx = SFXService::Instance()) sfx->Play("Click1");
        // A spin still turning waits, untouched, until the screen is opened again.
        if (UIService* u = s.get()) u->UnLoadUIByType(UIType::WheelOfFortuneSpin);
    });

    if (ui.uiService) ui.uiService->TogglableUis.push_back({eng::WeakRef<Object>(&root), UIType::WheelOfFortuneSpin});
    root.SetActive(false);
    return wheel;
}
