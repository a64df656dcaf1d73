/*
 * Keeps the queue of live toasts and gives each one a slot below the top of the canvas. PushToast
 * creates a panel and a Toast that point at each other, then UpdateLayout measures the whole queue
 * and PlaceSlots turns the heights into target positions. Update repeats only the placing each
 * frame, runs each toast and drops the finished ones, which triggers a new measurement.
 */
#include "ui/toast_system.h"

#include "platform/core/log.h"
#include "platform/core/object.h"
#include <algorithm>
#include <string_view>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "ui/toast_item.h"

void ToastSystem::Awake() {
    engine().TrackComponentsOfType<eng::Button>();
    totalToast = 0;
    toastQueue.clear();
    ResolveCanvas();
}

bool ToastSystem::ResolveCanvas() {
    if (!Canvas) {
        if (auto* c = engine().FindObjectOfType<eng::Canvas>()) Canvas = &c->gameObject();
    }
    eng::Object* canvas = Canvas.get();
    if (!canvas) return false;
    // The cached rect is renewed when the canvas object has been replaced, since sizes and slots
    // are computed from it.
    if (!CanvasRect || &CanvasRect->gameObject() != canvas) CanvasRect = &eng::EnsureRect(*canvas);
    return true;
}

float ToastSystem::CanvasHeight() const {
    eng::RectTransform* r = CanvasRect.get();
    if (!r) return -safeSpace;
    // A canvas 1920 high with its pivot at 0.5 and a safeSpace of 100 gives 960 - 100 = 860.
    return r->rect().height * r->pivot().y - safeSpace;
}

void ToastSystem::PushToast(const std::string& message) {
    // The canvas may come into the scene after this system (or be replaced).
    if (!ResolveCanvas()) {
        eng::Log::Errorf("ToastSystem on '{}': no canvas to show \"{}\"", gameObject().name(), message);
        return;
    }
    ++totalToast;
    eng::Object& panel = engine().Instantiate(ToastPrefab, Canvas.get());
    ToastItem* item = panel.GetComponent<ToastItem>();
    if (!item) {
        engine().Destroy(panel);
        eng::Log::Errorf("ToastSystem on '{}': the toast template '{}' has no ToastItem", gameObject().name(),
                         ToastPrefab.name);
        return;
    }
    // The queue and the panel share ownership of the Toast, which gets only a weak reference back,
    // so the two do not keep each other alive.
    auto toast = std::make_shared<Toast>(eng::WeakRef<ToastItem>(item), speed, totalLifeTime);
    toastQueue.push_back(toast);
    // Measured before the message is set: the template's own text gives the start height.
    float textHeight = item->text ? item->text->preferredHeight() : 0.0f;
    // With a template text 50 high the start is 50 + 860 + 60 = 970, just above the top edge at
    // 960 of a centred 1920 high canvas. The layout comes after this call because it must measure
    // the real message.
    item->SetData(message, toast, {0.0f, textHeight + CanvasHeight() + marginHight});
    UpdateLayout();
}

namespace {

// A screen's close control is named "...CloseButton" by the screens that build one.
bool IsScreenCloseButton(const eng::Button& b) {
    // The toast's own control is named "Close" and does not match, so the stack does not dodge
    // itself.
    constexpr std::string_view kSuffix = "CloseButton";
    const std::string& n = b.gameObject().name();
    return b.isActiveAndEnabled() && b.gameObject().activeInHierarchy() && n.size() >= kSuffix.size() &&
           std::string_view(n).substr(n.size() - kSuffix.size()) == kSuffix;
}

}  // namespace

float ToastSystem::TopClearOfCloseButtons(float top, float stackHeight, float halfWidth) const {
    eng::RectTransform* canvas = CanvasRect.get();
    if (!canvas || toastQueue.empty()) return top;
    eng::Rect local = canvas->rect();
    eng::Rect world = canvas->worldRect();
    if (local.height <= 0.0f || local.width <= 0.0f) return top;
    // Buttons are measured in world space and the stack in canvas units; these factors convert
    // between them, and the size check above keeps them from dividing by zero.
    const float sy = world.height / local.height, sx = world.width / local.width;
    const float pivotX = world.x + world.width * canvas->pivot().x;
    const float pivotY = world.y + world.height * canvas->pivot().y;
    const float left = pivotX - halfWidth * sx, right = pivotX + halfWidth * sx;
    constexpr float kGap = 10.0f;
    // Lowering the stack below one control may bring it onto another: a few passes.
    for (int pass = 0; pass < 4; ++pass) {
        float limit = top;
        engine().ForEachComponentOfType<eng::Button>([&](eng::Button& b) {
            if (!IsScreenCloseButton(b)) return;
            eng::Rect r = eng::EnsureRect(b.gameObject()).worldRect();
            if (r.xMax() < left || r.xMin() > right) return;
            const float bottom = (r.yMin() - pivotY) / sy, upper = (r.yMax() - pivotY) / sy;
            // Skips controls wholly below the stack or more than marginHight above it. With top
            // 860, a control from 800 to 880 is in the way and lowers the top to 790.
            if (upper < top - stackHeight || bottom > top + marginHight) return;
            limit = std::min(limit, bottom - kGap);
        });
        if (limit >= top) break;
        top = limit;
    }
    return top;
}

void ToastSystem::UpdateLayout() {
    stackHeight_ = 0.0f;
    stackHalfWidth_ = 0.0f;
    for (auto& t : toastQueue)
        if (ToastItem* item = t->toastItem.get()) {
            // Measuring also resizes the panel, and PlaceSlots later reads that height back from
            // the rect.
            stackHeight_ += item->GetPreferredHight();
            if (eng::RectTransform* r = item->rectTransform.get())
                stackHalfWidth_ = std::max(stackHalfWidth_, r->rect().width * 0.5f);
        }
    PlaceSlots();
}

void ToastSystem::PlaceSlots() {
    // A toast never covers a screen's close control: the stack starts below it.
    float top = TopClearOfCloseButtons(CanvasHeight(), stackHeight_, stackHalfWidth_);
    float sum = 0.0f;
    for (size_t i = 0; i < toastQueue.size(); ++i) {
        Toast& t = *toastQueue[i];
        t.Position = static_cast<int>(i) + 1;
        if (ToastItem* item = t.toastItem.get()) sum += item->rectTransform ? item->rectTransform->rect().height : 0.0f;
        // The panel's pivot is its bottom edge, so its own height is already in the sum: with top
        // 860, heights 110 and 100 give targets 750 and 650.
        t.targetYPosition = top - sum;
    }
}

void ToastSystem::Update() {
    // Screens open and close under the toasts: keep the slots clear of their controls.
    if (!toastQueue.empty()) PlaceSlots();
    // An entry that moves into a freed index is handled next frame.
    for (size_t i = 0; i < toastQueue.size(); ++i) {
        Toast& t = *toastQueue[i];
        // A panel removed by someone else takes its toast with it.
        if (t.IsDead || !t.toastItem) {
            if (ToastItem* item = t.toastItem.get()) item->Destroy();
            // Erasing can free the Toast that t refers to, so t must not be used after this.
            toastQueue.erase(toastQueue.begin() + static_cast<std::ptrdiff_t>(i));
            UpdateLayout();
            continue;
        }
        t.Run();
    }
}

ToastSystem* ToastSystem::Current() {
    eng::Engine* e = eng::Engine::CurrentOrNull();
    ToastSystem* s = e ? e->FindObjectOfType<ToastSystem>() : nullptr;
    if (!s) eng::Log::Warning("No ToastSystem in the current scene");
    return s;
}

void ToastSystem::PushToCurrentScene(const std::string& message) {
    eng::Engine* e = eng::Engine::CurrentOrNull();
    // Looks the system up itself instead of through Current(), which would add a warning to the
    // logged message.
    if (ToastSystem* s = e ? e->FindObjectOfType<ToastSystem>() : nullptr)
        s->PushToast(message);
    else
        eng::Log::Infof("Toast (no toast system in this scene): {}", message);
}
