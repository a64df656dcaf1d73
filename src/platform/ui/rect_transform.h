#pragma once
// The rectangle of a UI element: anchors in the parent's rectangle, a pivot, an
// anchored position and a size delta, on top of the object's Transform.
//
// The object's Transform stays the truth for position: its local position is the
// pivot's place in the parent's local space, measured from the parent's pivot. The
// anchored position is that place measured from the anchor reference point. Code
// may move an element either way (SetLocalPosition or SetAnchoredPosition); when
// the parent's rectangle changes, Sync() (run by the UI system's layout pass at
// PreUpdate and LateUpdate) moves the element so that its anchored position holds.
//
// The pass visits only canvases whose layout may have changed: a change of size,
// anchors or pivot lays out the element's subtree as it stands first (so moves made
// meanwhile are kept as anchored positions), then marks its root canvas; so do an
// element's activation and a new parent.
#include "platform/core/component.h"
#include "platform/core/vector2.h"
#include "platform/core/vector3.h"

namespace eng {

class Object;

struct Rect {
    float x = 0.0f;  // left
    float y = 0.0f;  // bottom
    float width = 0.0f;
    float height = 0.0f;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

class RectTransform final : public Component {
public:
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 a);
    void SetAnchorMax(Vector2 a);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 p);
    void SetSizeDelta(Vector2 s);
    // Fills the parent's rectangle exactly (anchors at the corners, no size delta).
    void StretchToParent() {
        SetAnchors({0, 0}, {1, 1});
        SetSizeDelta({0, 0});
    }

    // The pivot measured from the anchor reference point, in the parent's units.
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);

    // Size = parent size × (anchorMax − anchorMin) + sizeDelta.
    Vector2 size() const;
    // Sets the width or height by changing sizeDelta (anchors stay).
    void SetWidth(float w);
    void SetHeight(float h);

    // The rectangle in the element's own local space (the pivot at the origin).
    Rect rect() const;
    // The corners in world space: bottom left, top left, top right, bottom right.
    void GetWorldCorners(Vector3 out[4]) const;
    // The axis-aligned bounds of the world corners (screen pixels on a screen canvas).
    Rect worldRect() const;

    // The parent object's rectangle transform, or nullptr.
    RectTransform* parentRect() const;
    // Keeps the anchored position across parent changes; see the file comment.
    void Sync();
    // Sync with the parent's rectangle transform (or nullptr) and its size given, as
    // the layout pass knows them on its way down (no lookups up the tree).
    void SyncIn(const RectTransform* parent, Vector2 parentSize);
    // size() for a parent of that size.
    Vector2 SizeIn(Vector2 parentSize) const {
        return {parentSize.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                parentSize.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    }

protected:
    void OnEnable() override { MarkLayoutDirty(); }
    void OnTransformParentChanged() override { MarkLayoutDirty(); }

private:
    // Lays out this subtree as it stands, before a change of this rectangle.
    void SettleBeforeChange();
    // The root canvas above (or on) this element needs a layout pass.
    void MarkLayoutDirty();
    Vector2 AnchorReference() const;
    Vector2 AnchorReferenceIn(const RectTransform* parent, Vector2 parentSize) const;
    Vector2 ParentSize() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    Vector2 anchored_{};
    unsigned syncedVersion_ = 0;
    bool synced_ = false;
};

// The object's rectangle transform, added when it has none.
RectTransform& EnsureRect(Object& object);

// The layout pass over `root` and its active descendants: each element keeps its
// anchored position in its parent's rectangle.
void LayoutTree(Transform& root);

}  // namespace eng
