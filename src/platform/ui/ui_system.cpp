#include "platform/ui/ui_system.h"

#include <algorithm>
#include <memory>
#include <functional>

#include "platform/core/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/scroll_rect.h"

namespace eng {

namespace {

// Depth-first in draw order; the last hit is on top. Under a scroll view only what
// the pointer meets inside the viewport is hit: a row scrolled out cannot be pressed.
void RaycastTree(Transform& t, Vector2 p, Graphic*& top) {
    Object& o = t.gameObject();
    if (!o.activeInHierarchy()) return;
    for (Graphic* g : o.GetComponents<Graphic>())
        if (g->raycastTarget && g->enabled() && g->rectTransform().worldRect().Contains(p)) top = g;
    if (Rect clip; ClipRectOf(o, clip) && !clip.Contains(p)) return;
    for (Transform* c : t.children()) RaycastTree(*c, p, top);
}

// The first component on the chain (hit first, then parents) that takes event H.
template <class H>
H* Find(const std::vector<WeakRef<Object>>& chain, Object** where = nullptr) {
    // Expired references and inactive objects are passed over and the search goes on with the next
    // parent. `where` is written on a hit alone, so callers set it to nullptr beforehand.
    for (auto& ref : chain) {
        Object* o = ref.get();
        if (!o || !o->activeInHierarchy()) continue;
        for (auto& c : o->components()) {
            if (c->isPendingRemoval() || !c->isActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<H*>(c.get())) {
                if (where) *where = o;
                return h;
            }
        }
    }
    return nullptr;
}

// Calls the matching handlers on one object, where Find stops at the first. The state test runs
// again for each component, so one that an earlier handler disabled is skipped.
template <class H, class F>
void SendTo(Object* o, F&& f) {
    if (!o || !o->activeInHierarchy()) return;
    // A copy: a handler may add components to this object, which reallocates its list.
    const std::vector<std::shared_ptr<Component>> components = o->components();
    for (auto& c : components) {
        if (c->isPendingRemoval() || !c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<H*>(c.get())) Engine::SafeCall(c.get(), "pointer event", [&] { f(*h); });
    }
}

// A null `o` is refused first, because an expired reference also yields nullptr and would match
// it.
bool Contains(const std::vector<WeakRef<Object>>& chain, const Object* o) {
    return o && std::any_of(chain.begin(), chain.end(), [o](const WeakRef<Object>& r) { return r.get() == o; });
}

}  // namespace

std::vector<Canvas*> UISystem::RootCanvases() const {
    // From the canvas registry (kept on add and removal), not a scene scan.
    std::vector<Canvas*>& out = roots_;
    out.clear();
    // Objects with a canvas that may be above an active one: an inactive object has no
    // active descendants, so a thousand hidden health bars are left out at once.
    std::vector<const Object*>& withCanvas = withCanvas_;
    withCanvas.clear();
    engine_.ForEachComponentOfType<Canvas>([&](Canvas& c) {
        if (c.gameObject().activeInHierarchy()) withCanvas.push_back(&c.gameObject());
    });
    // Sorted by address just for the binary search below. std::less orders unrelated pointers
    // consistently, which a plain < does not promise.
    std::sort(withCanvas.begin(), withCanvas.end(), std::less<>());
    engine_.ForEachComponentOfType<Canvas>([&](Canvas& c) {
        if (!c.enabled() || !c.gameObject().activeInHierarchy()) return;
        // The walk starts at the parent, so a canvas does not find itself. A disabled canvas on an
        // active ancestor still makes this one nested.
        for (Transform* p = c.transform().parent(); p; p = p->parent())
            if (std::binary_search(withCanvas.begin(), withCanvas.end(), &p->gameObject(), std::less<>())) return;  // nested: drawn with its root
        out.push_back(&c);
    });
    // By sorting order, then creation order of the canvases' objects.
    auto before = [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->gameObject().serial() < b->gameObject().serial();
    };
    // Two canvases on one object compare equal, and the stable sort keeps them in the order they
    // were visited.
    if (!std::is_sorted(out.begin(), out.end(), before)) std::stable_sort(out.begin(), out.end(), before);
    return out;
}

void UISystem::LayoutNow() {
    ScreenSize screen = CurrentScreen();
    if (auto* in = engine_.GetSystem<InputSystem>()) screen = in->screen();
    // RootCanvases returns a copy, so this loop does not depend on roots_ staying unchanged.
    // Fitting comes before the dirty test, so a change it marks is laid out in the same pass.
    for (Canvas* c : RootCanvases()) {
        c->FitToScreen(screen);
        // Only a canvas whose layout may have changed (see rect_transform.h).
        if (c->TakeLayoutDirty()) LayoutTree(c->transform());
    }
}

Graphic* UISystem::Raycast(Vector2 p) const {
    auto canvases = RootCanvases();
    // Walks from the top canvas down and stops at the first with a hit, so a graphic on a higher
    // canvas hides those below it.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        // World-space canvases are not under the screen pointer's plane.
        if ((*it)->renderMode != Canvas::RenderMode::ScreenSpace) continue;
        Graphic* top = nullptr;
        RaycastTree((*it)->transform(), p, top);
        if (top) return top;
    }
    return nullptr;
}

UISystem::Chain UISystem::ChainAt(Vector2 p) const {
    Chain chain;
    Graphic* g = Raycast(p);
    for (Transform* t = g ? &g->transform() : nullptr; t; t = t->parent()) chain.emplace_back(&t->gameObject());
    return chain;
}

// Objects on both chains get no event. Moving from icon, button, panel to label, panel sends exit
// to the icon and the button and enter to the label; the panel hears nothing.
void UISystem::Hover(const Chain& now, PointerEventData& e) {
    // Exit what the pointer left, then enter what it reached, deepest first.
    for (auto& ref : hovered_)
        if (Object* o = ref.get(); o && !Contains(now, o))
            SendTo<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
    for (auto& ref : now)
        if (Object* o = ref.get(); o && !Contains(hovered_, o))
            SendTo<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
    // Replaced last, since the enter loop still compares against the old chain.
    hovered_ = now;
}

void UISystem::PreUpdate() {
    LayoutNow();
    InputSystem* in = engine_.GetSystem<InputSystem>();
    if (!in || !in->pointerPresent()) return;
    Vector2 pos = in->pointerPosition();
    Chain now = ChainAt(pos);
    PointerEventData e;
    e.position = pos;
    e.delta = in->pointerDelta();
    e.pressPosition = pressPosition_;
    e.hovered = now.empty() ? nullptr : now.front().get();

    Hover(now, e);

    if (in->wheelDelta() != 0.0f) {
        e.scrollDelta = in->wheelDelta();
        Object* target = nullptr;
        if (Find<IScrollHandler>(now, &target))
            SendTo<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(e); });
        e.scrollDelta = 0.0f;
    }

    if (in->pointerDown()) {
        pressPosition_ = e.pressPosition = pos;
        pressed_ = now;
        dragging_ = false;
        clickCancelled_ = false;
        Object* target = nullptr;
        if (Find<IPointerDownHandler>(pressed_, &target))
            SendTo<IPointerDownHandler>(target, [&](IPointerDownHandler& x) { x.OnPointerDown(e); });
        dragTarget_ = nullptr;
        Object* dt = nullptr;
        if (Find<IDragHandler>(pressed_, &dt) || Find<IBeginDragHandler>(pressed_, &dt)) dragTarget_ = dt;
    }

    if ((in->pointerHeld() || in->pointerUp()) && dragTarget_) {
        Object* dt = dragTarget_.get();
        if (!dragging_ && Vector2::Distance(pos, pressPosition_) >= dragThreshold) {
            dragging_ = true;
            SendTo<IBeginDragHandler>(dt, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        }
        if (dragging_ && e.delta != Vector2{})
            SendTo<IDragHandler>(dt, [&](IDragHandler& h) { h.OnDrag(e); });
    }

    if (in->pointerUp()) {
        Object* target = nullptr;
        if (Find<IPointerUpHandler>(pressed_, &target))
            SendTo<IPointerUpHandler>(target, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        Object* clickTarget = nullptr;
        if (!clickCancelled_ && Find<IPointerClickHandler>(pressed_, &clickTarget) && Contains(now, clickTarget))
            SendTo<IPointerClickHandler>(clickTarget, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
        if (dragging_)
            SendTo<IEndDragHandler>(dragTarget_.get(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
        pressed_.clear();
        dragTarget_ = nullptr;
        dragging_ = false;
        clickCancelled_ = false;
    }
}

void UISystem::LateUpdate() { LayoutNow(); }

// Drops the pointer state without sending exit, pointer-up or end-drag to the objects of the
// scene.
void UISystem::OnSceneUnloading() {
    hovered_.clear();
    pressed_.clear();
    dragTarget_ = nullptr;
    dragging_ = false;
}

// Can be called again: an existing UI system is returned as it is. The input system comes first
// because PreUpdate reads the pointer from it.
UISystem& InstallUI(Engine& engine) {
    if (!engine.GetSystem<InputSystem>()) engine.AddSystem<InputSystem>();
    if (auto* ui = engine.GetSystem<UISystem>()) return *ui;
    return engine.AddSystem<UISystem>(engine);
}

}  // namespace eng
