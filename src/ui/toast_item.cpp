/*
 * Turns pointer movement into the toast panel's drag, scale and text fade, frame by frame, once
 * SetData has opened Update. The panel does not decide its own removal: it raises PauseTime,
 * startDie and endDie on the Toast it shares with the queue, and ToastSystem calls Destroy when
 * the entry is dead. WatchPointer runs first in Update, so a press or release already counts for
 * the movement of the same frame.
 */
#include "ui/toast_item.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/mathf.h"
#include "platform/core/object.h"
#include "platform/input/input_system.h"
#include "platform/ui/ui_system.h"
#include "ui/toast.h"

namespace {

// Spherical interpolation of vectors: the direction turns along the arc and the
// length moves linearly; t is clamped to 0..1.
eng::Vector3 Slerp(eng::Vector3 a, eng::Vector3 b, float t) {
    t = eng::Mathf::Clamp01(t);
    float la = a.Magnitude(), lb = b.Magnitude();
    // A vector of almost no length has no direction to turn, and dividing by its length would blow
    // up, so this case moves in a straight line.
    if (la < 1e-6f || lb < 1e-6f) return eng::Vector3::Lerp(a, b, t);
    eng::Vector3 na = a / la, nb = b / lb;
    // Rounding can push the product of two unit vectors just past 1, where acos returns NaN.
    float dot = eng::Mathf::Clamp(eng::Vector3::Dot(na, nb), -1.0f, 1.0f);
    float theta = std::acos(dot) * t;
    eng::Vector3 rel = nb - na * dot;
    // rel is the part of nb at right angles to na; for parallel vectors it vanishes and cannot be
    // normalized. From (1,0,0) to (0,1,0) at t 0.5, theta is 45 degrees and dir is (0.707, 0.707,
    // 0).
    eng::Vector3 dir = rel.SqrMagnitude() < 1e-12f ? na : na * std::cos(theta) + rel.Normalized() * std::sin(theta);
    return dir * (la + (lb - la) * t);
}

}  // namespace

void ToastItem::Awake() {
    if (!rectTransform) rectTransform = &eng::EnsureRect(gameObject());
    if (!text) text = gameObject().GetComponentInChildren<eng::Text>(true);
}

void ToastItem::Close() {
    if (toast) toast->startDie = true;
}

float ToastItem::PointerX() const {
    eng::InputSystem* in = eng::CurrentInput();
    return in ? in->pointerPosition().x : 0.0f;
}

void ToastItem::StartSwapping() {
    swapping = true;
    if (toast) toast->PauseTime = true;
    initialXMousePos = PointerX();
}

void ToastItem::StopSwapping() {
    swapping = false;
    if (toast) toast->PauseTime = false;
}

void ToastItem::Destroy() { engine().Destroy(gameObject()); }

void ToastItem::SetData(const std::string& message, std::shared_ptr<Toast> owner, eng::Vector2 startPosition) {
    toast = std::move(owner);
    transform().SetLocalScale({1, 1, 1});
    initScale = transform().localScale();
    transform().SetLocalPosition({startPosition.x, startPosition.y, 0.0f});
    // World x, read after the local position is set, because Update moves and compares the panel
    // in world space.
    initialXPosition = transform().position().x;
    if (eng::Text* t = text.get()) t->text = message;
    DataSet = true;
}

float ToastItem::GetPreferredHight() {
    eng::Text* t = text.get();
    eng::RectTransform* r = rectTransform.get();
    float h = (t ? t->preferredHeight() : 0.0f) + static_cast<float>(marginHight);
    if (r) r->SetHeight(h);
    return h;
}

void ToastItem::FadeText(float amount) {
    if (eng::Text* t = text.get()) t->color.a = std::max(0.0f, t->color.a - amount);
}

// Sets removeSwapping once less than a tenth of the way is left: with total 150, current 136
// leaves 14/150 = 0.093. The text loses alpha on every call, whatever the distance.
void ToastItem::FadeCheck(float current, float total) {
    if (total > 0.0f && eng::Mathf::Clamp(total - current, 0.0f, total) / total < 0.1f) removeSwapping = true;
    FadeText(2.0f * eng::Time::unscaledDeltaTime());
}

void ToastItem::WatchPointer() {
    eng::InputSystem* in = eng::CurrentInput();
    if (!in) return;
    if (swapping) {
        if (!in->pointerHeld() || in->pointerUp()) StopSwapping();
        return;
    }
    if (!in->pointerPresent() || !in->pointerDown()) return;
    eng::Vector2 p = in->pointerPosition();
    eng::RectTransform* r = rectTransform.get();
    if (!r || !r->worldRect().Contains(p)) return;
    // A press on the visible close control must stay a button press and not begin a drag.
    if (eng::RectTransform* c = closeControl.get(); c && c->gameObject().activeInHierarchy() && c->worldRect().Contains(p))
        return;
    StartSwapping();
}

void ToastItem::Update() {
    if (!DataSet || !toast) return;
    WatchPointer();
    float dt = eng::Time::unscaledDeltaTime();
    eng::Text* t = text.get();

    if (toast->DieAnim) {
        // A panel without text counts as faded, otherwise its toast would never reach endDie here.
        if (!t || t->color.a <= 0.1f) toast->endDie = true;
        FadeText(2.0f * dt);
    }

    eng::Transform& tr = transform();
    eng::Vector3 pos = tr.position();
    float k = changeScaleSpeed * dt;
    if (swapping) {
        float drag = PointerX() - initialXMousePos;
        MouseXInput = drag / 100.0f;
        tr.SetLocalScale(Slerp(tr.localScale(), swapScale, k));
        float step = eng::Mathf::Clamp(changePositionSpeed * dt, 0.0f, 1.0f);
        // The drag sets a speed, not a position: the panel keeps drifting while the pointer is
        // held away from where it was pressed.
        tr.SetPosition({pos.x + step * (MouseXInput * deltaPosition), pos.y, 0.0f});
        FadeCheck(std::min(std::fabs(MouseXInput), 1.0f), removeSwappingSenseLimit);
        // A flick: gone as soon as the drag ends (its life is paused until then).
        if (std::fabs(drag) > 5.0f) {
            toast->startDie = true;
            toast->endDie = true;
            // The press was a flick, not a tap on whatever lies under the toast.
            if (auto* ui = engine().GetSystem<eng::UISystem>()) ui->CancelClick();
        }
    } else if (removeSwapping) {
        toast->startDie = true;
    } else {
        if (pos.x != initialXPosition)
            FadeCheck(std::min(std::fabs(initialXPosition - pos.x), removeSwappingSenseLimit), removeSwappingSenseLimit);
        tr.SetLocalScale(Slerp(tr.localScale(), initScale, k));
    }
}
