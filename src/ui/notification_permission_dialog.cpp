/*
 * Asks the player for notification permission with an in-game dialog on desktop. Installing it
 * sets the engine's permission prompt; each request then builds a canvas with a dimmed backdrop, a
 * question panel and two buttons, and hands the reply callback to the dialog component. A button
 * click passes its choice to that component, which forwards it and destroys the whole canvas
 * object. If the dialog is destroyed first, the callback receives NotDetermined instead, so the
 * requester still hears back.
 */
#include "ui/notification_permission_dialog.h"

#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace {

eng::Text& AddLabel(eng::Engine& e, eng::Object& parent, const char* text, float size) {
    eng::Object& o = e.CreateObject("Text", &parent);
    auto& r = eng::EnsureRect(o);
    r.StretchToParent();
    auto& t = o.AddComponent<eng::Text>();
    t.text = text;
    t.fontSize = size;
    t.alignment = eng::TextAnchor::MiddleCenter;
    // The label covers its whole parent, so it must let the pointer through to the button beneath.
    t.raycastTarget = false;
    return t;
}

void AddChoice(eng::Engine& e, eng::Object& panel, const char* name, const char* label, float x,
               eng::WeakRef<NotificationPermissionDialog> dialog, eng::NotificationPermission choice) {
    eng::Object& o = e.CreateObject(name, &panel);
    auto& r = eng::EnsureRect(o);
    r.SetSizeDelta({340, 120});
    // With centres at x = 200 and -200 and a width of 340, the two buttons keep a gap of 60 units.
    r.SetAnchoredPosition({x, -130});
    auto& look = o.AddComponent<eng::Image>();
    look.sprite = "button";
    look.shape = eng::ImageShape::RoundedPanel;
    look.color = {0.22f, 0.55f, 0.93f, 1};
    AddLabel(e, o, label, 44.0f);
    auto& b = o.AddComponent<eng::Button>();
    b.onClick.AddListener(&b, [dialog, choice] {
        // The weak reference makes a click do nothing once the dialog is gone.
        if (NotificationPermissionDialog* d = dialog.get()) d->Answer(choice);
    });
}

}  // namespace

void NotificationPermissionDialog::Answer(eng::NotificationPermission p) {
    auto a = std::move(answer);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly; otherwise
    // OnDestroy could reply a second time.
    answer = nullptr;
    if (a) a(p);
    engine().Destroy(gameObject());
}

void NotificationPermissionDialog::OnDestroy() {
    if (auto a = std::move(answer)) a(eng::NotificationPermission::NotDetermined);
}

void InstallNotificationPermissionDialog(eng::Engine& engine) {
    // The engine is captured by reference and must outlive this prompt.
    eng::DesktopNotifications::Of(engine).permissionPrompt = [&engine](std::function<void(eng::NotificationPermission)> answer) {
        eng::Object& root = engine.CreateObject("NotificationPermissionDialog");
        root.AddComponent<eng::Canvas>().sortingOrder = 150;
        auto& dialog = root.AddComponent<NotificationPermissionDialog>();
        dialog.answer = std::move(answer);
        eng::WeakRef<NotificationPermissionDialog> ref(&dialog);

        eng::Object& dim = engine.CreateObject("Dim", &root);
        auto& dr = eng::EnsureRect(dim);
        dr.StretchToParent();
        dim.AddComponent<eng::Image>().color = {0.0f, 0.0f, 0.0f, 0.6f};

        eng::Object& panel = engine.CreateObject("Panel", &root);
        eng::EnsureRect(panel).SetSizeDelta({900, 520});
        auto& panelLook = panel.AddComponent<eng::Image>();
        panelLook.sprite = "dialog_panel";
        panelLook.shape = eng::ImageShape::RoundedPanel;
        panelLook.color = {0.15f, 0.17f, 0.24f, 0.96f};
        eng::Object& question = engine.CreateObject("Question", &panel);
        auto& qr = eng::EnsureRect(question);
        qr.SetSizeDelta({820, 240});
        qr.SetAnchoredPosition({0, 100});
        AddLabel(engine, question, "Allow Tarnwick to send you notifications?", 48.0f).wrap = true;
        AddChoice(engine, panel, "Allow", "Allow", 200, ref, eng::NotificationPermission::Granted);
        AddChoice(engine, panel, "DontAllow", "Don't allow", -200, ref, eng::NotificationPermission::Denied);
    };
}
