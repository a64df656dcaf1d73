#pragma once
// A vertical scroll view. The element it sits on is the viewport: it clips what is
// under it (drawn, hit by the pointer and dumped only inside its rectangle) and
// moves its `content` (a child anchored to the viewport's top, as tall as the list)
// up and down. The mouse wheel turns it while the pointer is over it, a drag
// anywhere on it pulls the content (and cancels the click of the element pressed),
// and the gamepad's stick or d-pad scrolls it while it is open. The scroll stays
// between 0 (the top of the content at the top of the viewport) and the content's
// height less the viewport's.
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/rect_transform.h"

namespace eng {

class ScrollRect : public Behaviour, public IBeginDragHandler, public IDragHandler, public IScrollHandler {
public:
    // Viewport units per notch of the wheel.
    float wheelStep = 80.0f;
    // Viewport units per second with the stick or d-pad all the way.
    float gamepadSpeed = 1200.0f;

    // Anchors `c` to the top of the viewport, across its width, and scrolls to the top.
    void SetContent(RectTransform& c);
    RectTransform* content() const { return content_.get(); }

    // Makes the content as tall as its children reach below its top, plus `padding`.
    void FitContentHeight(float padding = 0.0f);

    float scroll() const;
    float maxScroll() const;
    // Clamped to 0..maxScroll().
    void SetScroll(float s);
    void ScrollBy(float d) { SetScroll(scroll() + d); }
    // Scrolls the least that brings the top or bottom edge of `r` (a descendant of
    // the content) that is out of view to the viewport's edge.
    void ScrollIntoView(const RectTransform& r);

    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnScroll(const PointerEventData& e) override;

protected:
    void Update() override;

private:
    // Screen pixels per viewport unit, vertically.
    float PixelsPerUnit() const;
    WeakRef<RectTransform> content_;
};

// The rectangle (world units: screen pixels on a screen canvas) that `o` clips its
// descendants to, when it carries an enabled scroll view.
bool ClipRectOf(Object& o, Rect& clip);
// The overlap of two rectangles (empty, zero size, when they do not meet).
Rect Intersect(const Rect& a, const Rect& b);
// Whether `inner` lies inside `outer`, allowing `slack` for rounding.
bool Inside(const Rect& inner, const Rect& outer, float slack = 0.5f);

// Keeps its element's height at most `maxHeight` and at most the parent's height
// less `margin`: a panel that is drawn at its full size where it fits and shrinks
// (its list scrolling) where the UI scale or a small window leaves less room.
class FitHeightToParent : public Behaviour {
public:
    float maxHeight = 1e9f;
    float margin = 0.0f;
    // Applies it now (also every frame).
    void Apply();

protected:
    void OnEnable() override { Apply(); }
    void Update() override { Apply(); }
};

}  // namespace eng
