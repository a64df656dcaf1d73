#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/input/input_system.h"
#include "platform/ui/ui_system.h"

namespace eng {

// [SECTION] ScrollRect

void ScrollRect::SetContent(RectTransform& c) {
    content_ = &c;
    c.SetAnchors({0, 1}, {1, 1});
    c.SetPivot({0.5f, 1});
    c.SetSizeDelta({0, c.sizeDelta().y});
    c.SetAnchoredPosition({0, 0});
}

void ScrollRect::FitContentHeight(float padding) {
    RectTransform* c = content_.get();
    if (!c) return;
    // In the content's own space the origin is its top (pivot), so a child's lowest
    // point is its place plus the bottom of its rectangle.
    float reach = 0.0f;
    for (Transform* ch : c->transform().children())
        if (auto* r = ch->gameObject().GetComponent<RectTransform>())
            reach = std::max(reach, -(ch->localPosition().y + r->rect().yMin()));
    c->SetHeight(reach + padding);
}

float ScrollRect::scroll() const {
    const RectTransform* c = content_.get();
    return c ? c->anchoredPosition().y : 0.0f;
}

float ScrollRect::maxScroll() const {
    const RectTransform* c = content_.get();
    if (!c) return 0.0f;
    return std::max(0.0f, c->size().y - EnsureRect(gameObject()).size().y);
}

void ScrollRect::SetScroll(float s) {
    RectTransform* c = content_.get();
    if (!c || !std::isfinite(s)) return;
    s = std::clamp(s, 0.0f, maxScroll());
    const Vector2 at = c->anchoredPosition();
    if (at.y != s || at.x != 0.0f) c->SetAnchoredPosition({0, s});
}

void ScrollRect::ScrollIntoView(const RectTransform& r) {
    const float ppu = PixelsPerUnit();
    if (ppu <= 0.0f) return;
    const Rect view = EnsureRect(gameObject()).worldRect();
    const Rect item = r.worldRect();
    // Below the viewport: scroll down until its bottom shows; above: until its top does.
    if (item.yMin() < view.yMin()) ScrollBy((view.yMin() - item.yMin()) / ppu);
    else if (item.yMax() > view.yMax()) ScrollBy(-(item.yMax() - view.yMax()) / ppu);
}

float ScrollRect::PixelsPerUnit() const { return std::fabs(transform().lossyScale().y); }

void ScrollRect::OnBeginDrag(const PointerEventData&) {
    // A drag over a row is the list's: the row pressed must not take it as a tap.
    if (Engine* e = Engine::CurrentOrNull())
        if (auto* ui = e->GetSystem<UISystem>()) ui->CancelClick();
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    const float ppu = PixelsPerUnit();
    // Pulling up shows what is further down.
    if (ppu > 0.0f) ScrollBy(e.delta.y / ppu);
}

void ScrollRect::OnScroll(const PointerEventData& e) { ScrollBy(-e.scrollDelta * wheelStep); }

void ScrollRect::Update() {
    float along = 0.0f;
    // While a key is being rebound the pad's buttons are the player's answer, not scrolling.
    if (const InputSystem* in = CurrentInput(); in && !in->capturingKeys()) {
        along = in->gamepadStick().y;
        if (in->GetKey("GamepadDPadUp")) along += 1.0f;
        if (in->GetKey("GamepadDPadDown")) along -= 1.0f;
    }
    along = std::clamp(along, -1.0f, 1.0f);
    // Menus may run with the game paused: real time, not game time.
    if (along != 0.0f) ScrollBy(-along * gamepadSpeed * Time::unscaledDeltaTime());
    else SetScroll(scroll());  // a list that got shorter stays within its ends
}

// [SECTION] Clipping

bool ClipRectOf(Object& o, Rect& clip) {
    const ScrollRect* s = o.GetComponent<ScrollRect>();
    if (!s || !s->enabled()) return false;
    clip = EnsureRect(o).worldRect();
    return true;
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Inside(const Rect& inner, const Rect& outer, float slack) {
    return inner.xMin() >= outer.xMin() - slack && inner.yMin() >= outer.yMin() - slack &&
           inner.xMax() <= outer.xMax() + slack && inner.yMax() <= outer.yMax() + slack;
}

// [SECTION] FitHeightToParent

void FitHeightToParent::Apply() {
    RectTransform& r = EnsureRect(gameObject());
    const RectTransform* p = r.parentRect();
    if (!p) return;
    const float h = std::max(0.0f, std::min(maxHeight, p->size().y - margin));
    if (std::fabs(r.size().y - h) > 0.01f) r.SetHeight(h);
}

}  // namespace eng
