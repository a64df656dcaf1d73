/*
 * Keeps a queue of toasts and stacks their panels down from the canvas's top edge. PushToast
 * creates panel and controller together; Update runs the controllers, removes dead ones and lays
 * out the rest again, so the remaining panels slide up.
 */
#include "ui/toast_system.h"

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/canvas.h"
#include "ui/toast_item.h"

void ToastSystem::Awake() {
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
    // Looked up again when the canvas has changed, so heights are not taken from the old one.
    if (!CanvasRect || &CanvasRect->gameObject() != canvas) CanvasRect = &eng::EnsureRect(*canvas);
    return true;
}

float ToastSystem::CanvasHeight() const {
    eng::RectTransform* r = CanvasRect.get();
    if (!r) return -safeSpace;
    // Height of the top edge above the canvas's pivot, less the safe space: 1920 with a pivot of
    // 0.5 gives 960 - safeSpace.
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
    auto toast = std::make_shared<Toast>(eng::WeakRef<ToastItem>(item), speed, totalLifeTime);
    toastQueue.push_back(toast);
    // Measured before the message is set: the template's own text gives the start height.
    float textHeight = item->text ? item->text->preferredHeight() : 0.0f;
    // Starts above the first slot's top line, so the panel slides in from above.
    item->SetData(message, toast, {0.0f, textHeight + CanvasHeight() + marginHight});
    UpdateLayout();
}

// Adds up the panel heights in queue order. With a top of 900 and heights of 100 and 150, the
// targets are 800 and 650, each the bottom edge of its panel. Measuring also resizes the panels.
void ToastSystem::UpdateLayout() {
    float sum = 0.0f;
    float top = CanvasHeight();
    for (size_t i = 0; i < toastQueue.size(); ++i) {
        Toast& t = *toastQueue[i];
        t.Position = static_cast<int>(i) + 1;
        if (ToastItem* item = t.toastItem.get()) sum += item->GetPreferredHight();
        t.targetYPosition = top - sum;
    }
}

void ToastSystem::Update() {
    // An entry that moves into a freed index is handled next frame.
    for (size_t i = 0; i < toastQueue.size(); ++i) {
        Toast& t = *toastQueue[i];
        // A panel removed by someone else takes its toast with it.
        if (t.IsDead || !t.toastItem) {
            // The panel goes before the entry is erased, because `t` refers into the queue and
            // must not be used afterwards.
            if (ToastItem* item = t.toastItem.get()) item->Destroy();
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

// Does its own lookup instead of calling Current, so a scene without toasts gets the message
// itself in the log and no warning.
void ToastSystem::PushToCurrentScene(const std::string& message) {
    eng::Engine* e = eng::Engine::CurrentOrNull();
    if (ToastSystem* s = e ? e->FindObjectOfType<ToastSystem>() : nullptr)
        s->PushToast(message);
    else
        eng::Log::Infof("Toast (no toast system in this scene): {}", message);
}
