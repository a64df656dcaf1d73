/*
 * Keeps an element's local position and its anchored position in step. The transform's version
 * decides which one wins: if it changed since the last sync, the anchored position is derived from
 * the transform, otherwise the transform is moved to hold the anchored position. Setters for
 * anchors, pivot and size settle the subtree, change the field, sync this element and mark the
 * root canvas; LayoutTree then carries the change down to the children.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/ui/canvas.h"

namespace eng {

// Looks at the direct parent only. If that has no rectangle, sizes count as zero and the anchor
// reference is the parent's origin.
RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

Vector2 RectTransform::ParentSize() const {
    RectTransform* p = parentRect();
    return p ? p->size() : Vector2{};
}

Vector2 RectTransform::AnchorReference() const {
    RectTransform* p = parentRect();
    return p ? AnchorReferenceIn(p, p->size()) : Vector2{};
}

Vector2 RectTransform::AnchorReferenceIn(const RectTransform* p, Vector2 ps) const {
    if (!p) return {};
    // This is the parent's bottom left corner, with its pivot as origin. A centred 200 x 100
    // parent gives (-100, -50), so anchors at (1, 1) put the reference at (100, 50).
    Vector2 pmin{-p->pivot_.x * ps.x, -p->pivot_.y * ps.y};
    float ax = anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x;
    float ay = anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y;
    return {pmin.x + ax * ps.x, pmin.y + ay * ps.y};
}

void RectTransform::Sync() {
    RectTransform* p = parentRect();
    SyncIn(p, p ? p->size() : Vector2{});
}

void RectTransform::SyncIn(const RectTransform* parent, Vector2 parentSize) {
    Transform& t = transform();
    Vector3 local = t.localPosition();
    Vector2 ref = AnchorReferenceIn(parent, parentSize);
    if (!synced_ || t.version() != syncedVersion_) {
        // Someone moved the transform directly: that place is the new truth.
        anchored_ = Vector2{local.x, local.y} - ref;
    } else {
        Vector2 want = ref + anchored_;
        if (want.x != local.x || want.y != local.y) t.SetLocalPosition({want.x, want.y, local.z});
    }
    synced_ = true;
    // The version is read after the possible move above, so that this move is not mistaken for an
    // outside one at the next sync.
    syncedVersion_ = t.version();
}

Vector2 RectTransform::anchoredPosition() const {
    const Transform& t = transform();
    // A const getter cannot record an outside move, so it works out the answer and leaves the
    // stored state to the next Sync.
    if (!synced_ || t.version() != syncedVersion_) {
        Vector3 local = t.localPosition();
        return Vector2{local.x, local.y} - AnchorReference();
    }
    return anchored_;
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    // Sync also sets synced_. On a fresh element the next pass would otherwise derive the position
    // from the transform, and a parent resized in between would make it differ from p.
    Sync();
    anchored_ = p;
    Vector2 want = AnchorReference() + p;
    Vector3 local = transform().localPosition();
    transform().SetLocalPosition({want.x, want.y, local.z});
    syncedVersion_ = transform().version();
}

// Changing anchors or pivot keeps the anchored position, as editors do.
void RectTransform::SetAnchorMin(Vector2 a) {
    SettleBeforeChange();
    anchorMin_ = a;
    Sync();
    MarkLayoutDirty();
}
void RectTransform::SetAnchorMax(Vector2 a) {
    SettleBeforeChange();
    anchorMax_ = a;
    Sync();
    MarkLayoutDirty();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    SettleBeforeChange();
    anchorMin_ = min;
    anchorMax_ = max;
    Sync();
    MarkLayoutDirty();
}
void RectTransform::SetPivot(Vector2 p) {
    SettleBeforeChange();
    pivot_ = p;
    Sync();
    MarkLayoutDirty();
}
void RectTransform::SetSizeDelta(Vector2 s) {
    SettleBeforeChange();
    sizeDelta_ = s;
    Sync();
    MarkLayoutDirty();
}

// Must run before the field changes. Take a centred parent 200 wide and a child anchored at its
// right edge, moved to local x 90: settling stores -10, and growth to 300 then puts the child at
// 140. Measured after the growth it would store -60 and stay at 90.
void RectTransform::SettleBeforeChange() {
    // Only what a pass would have done by now: a clean canvas has nothing pending.
    LayoutTree(transform());
}

void RectTransform::MarkLayoutDirty() {
    Canvas* root = nullptr;
    // The walk goes on to the top, so the outermost canvas wins over nested ones. Without a canvas
    // nothing is marked.
    for (Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
    if (root) root->MarkLayoutDirty();
}

namespace {
// Down the tree with each parent's rectangle and size in hand, so no element looks
// up its parents (which would make the pass quadratic in the depth).
void LayoutTreeIn(Transform& t, const RectTransform* parent, Vector2 parentSize) {
    // Skips the whole inactive subtree; OnEnable marks the canvas again when an element becomes
    // active.
    if (!t.gameObject().activeInHierarchy()) return;
    RectTransform* r = t.gameObject().GetComponent<RectTransform>();
    Vector2 size{};
    if (r) {
        r->SyncIn(parent, parentSize);
        size = r->SizeIn(parentSize);
    }
    // An object without a rectangle hands its children nullptr and a zero size, matching what
    // parentRect() and ParentSize() report.
    for (Transform* c : t.children()) LayoutTreeIn(*c, r, size);
}
}  // namespace

void LayoutTree(Transform& root) {
    const RectTransform* parent = nullptr;
    if (Transform* p = root.parent()) parent = p->gameObject().GetComponent<RectTransform>();
    LayoutTreeIn(root, parent, parent ? parent->size() : Vector2{});
}

Vector2 RectTransform::size() const {
    // This climbs through the ancestors' sizes, so its cost grows with depth; SizeIn avoids that
    // when the parent's size is known.
    Vector2 ps = ParentSize();
    return {ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x, ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
}

void RectTransform::SetWidth(float w) {
    Vector2 ps = ParentSize();
    // Solves the size formula for the delta: a width of 150 in a parent 200 wide with anchors 0
    // and 1 needs a delta of -50.
    SetSizeDelta({w - ps.x * (anchorMax_.x - anchorMin_.x), sizeDelta_.y});
}
void RectTransform::SetHeight(float h) {
    Vector2 ps = ParentSize();
    SetSizeDelta({sizeDelta_.x, h - ps.y * (anchorMax_.y - anchorMin_.y)});
}

Rect RectTransform::rect() const {
    Vector2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    Rect r = rect();
    const Transform& t = transform();
    out[0] = t.TransformPoint({r.xMin(), r.yMin(), 0});
    out[1] = t.TransformPoint({r.xMin(), r.yMax(), 0});
    out[2] = t.TransformPoint({r.xMax(), r.yMax(), 0});
    out[3] = t.TransformPoint({r.xMax(), r.yMin(), 0});
}

Rect RectTransform::worldRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    // All four corners are compared because rotation or a negative scale can make any of them the
    // lowest or leftmost.
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

RectTransform& EnsureRect(Object& object) {
    if (auto* r = object.GetComponent<RectTransform>()) return *r;
    return object.AddComponent<RectTransform>();
}

}  // namespace eng
