/*
 * Sizes and scales a root screen-space canvas so that its rect covers the whole screen. The scale
 * comes from the screen, the reference resolution and one UI scale shared by all canvases. Nested
 * canvases are left untouched.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"

namespace eng {

void Canvas::Awake() {
    EnsureRect(gameObject());
    if (renderMode == RenderMode::ScreenSpace) FitToScreen(CurrentScreen());
}

bool Canvas::isRootCanvas() const {
    Transform* p = transform().parent();
    return !p || !p->gameObject().GetComponentInParent<Canvas>(true);
}

namespace {
float g_uiScale = 1.0f;
}  // namespace

// Zero or less falls back to 1. Canvases already fitted keep their old scale until their next
// FitToScreen.
void Canvas::SetUIScale(float scale) { g_uiScale = scale > 0.0f ? scale : 1.0f; }
float Canvas::uiScale() { return g_uiScale; }

float Canvas::FitScale(ScreenSize screen, Vector2 reference, ScaleMode mode, float match) {
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    const float logW = reference.x > 0 ? std::log2(w / reference.x) : 0.0f;
    const float logH = reference.y > 0 ? std::log2(h / reference.y) : 0.0f;
    // For a 1600x1200 screen and an 800x300 reference the logs are 1 and 2: Expand takes 1, a
    // scale of 2, while a match of 0.5 gives 1.5, about 2.83.
    const float fit = mode == ScaleMode::Expand ? std::min(logW, logH) : logW + (logH - logW) * match;
    return std::exp2(fit) * uiScale();
}

void Canvas::FitToScreen(ScreenSize screen) {
    if (renderMode != RenderMode::ScreenSpace || !isRootCanvas()) return;
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    scaleFactor_ = FitScale(screen, referenceResolution, scaleMode, matchWidthOrHeight);
    RectTransform& r = rectTransform();
    if (r.anchorMin() != Vector2{0.5f, 0.5f} || r.anchorMax() != Vector2{0.5f, 0.5f}) r.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    if (r.pivot() != Vector2{0.5f, 0.5f}) r.SetPivot({0.5f, 0.5f});
    // Size times scale gives back the pixels: 1600x1200 at scale 2 is 800x600 units. Each setter
    // runs only on a changed value, so repeating a fit writes nothing to the transform.
    Vector2 size{w / scaleFactor_, h / scaleFactor_};
    if (r.sizeDelta() != size) r.SetSizeDelta(size);
    Transform& t = transform();
    Vector3 pos{w * 0.5f, h * 0.5f, 0.0f};
    Vector3 scale{scaleFactor_, scaleFactor_, scaleFactor_};
    if (t.localPosition() != pos) t.SetLocalPosition(pos);
    if (t.localScale() != scale) t.SetLocalScale(scale);
    if (!(t.localRotation() == Quaternion::identity())) t.SetLocalRotation(Quaternion::identity());
}

}  // namespace eng
