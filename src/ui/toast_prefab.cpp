/*
 * Describes how to build a toast panel: a background on the root, a stretched message text, a
 * close button in the corner, and a ToastItem that ties them together. The item is added last
 * because it needs references to the parts made before it. From then on ToastItem sets the height
 * and the message, and the button only forwards its click to it.
 */
#include "ui/toast_prefab.h"

#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui/toast_item.h"

eng::Template MakeToastPrefab(float width, float fontSize) {
    // Width and font size are captured by value because the builder can run long after this
    // function has returned.
    return {"Toast", [width, fontSize](eng::Object& root) {
                eng::Engine& e = root.engine();
                // Anchored at the canvas centre, pivot at the bottom: the local y is the panel's bottom edge.
                auto& rect = eng::EnsureRect(root);
                rect.SetPivot({0.5f, 0.0f});
                // The height starts at 0; ToastItem::GetPreferredHight sets it from the message.
                rect.SetSizeDelta({width, 0.0f});
                auto& bg = root.AddComponent<eng::Image>();
                bg.sprite = "toast_panel";
                bg.shape = eng::ImageShape::RoundedPanel;
                bg.color = {0.1f, 0.1f, 0.1f, 0.85f};
                // Not a click target: a tap on a toast belongs to what is under it (the
                // panel watches the pointer itself for its flick, see ToastItem).
                bg.raycastTarget = false;

                eng::Object& label = e.CreateObject("Text", &root);
                auto& lr = eng::EnsureRect(label);
                lr.SetAnchors({0, 0}, {1, 1});
                // With stretched anchors the size is relative to the panel: a 900 wide panel
                // leaves 820 for the text.
                lr.SetSizeDelta({-80.0f, 0.0f});
                lr.SetAnchoredPosition({0, 0});
                auto& text = label.AddComponent<eng::Text>();
                // PushToast measures this placeholder for the start position before SetData
                // replaces it.
                text.text = "Toast";
                text.fontSize = fontSize;
                text.alignment = eng::TextAnchor::MiddleCenter;
                text.raycastTarget = false;

                eng::Object& close = e.CreateObject("Close", &root);
                auto& cr = eng::EnsureRect(close);
                cr.SetAnchors({1, 1}, {1, 1});
                cr.SetPivot({1, 1});
                cr.SetSizeDelta({40, 40});
                cr.SetAnchoredPosition({0, 0});
                auto& icon = close.AddComponent<eng::Image>();
                icon.sprite = "toast_close";
                icon.shape = eng::ImageShape::Cross;
                icon.color = {0.85f, 0.86f, 0.9f, 1};
                auto& button = close.AddComponent<eng::Button>();

                auto& item = root.AddComponent<ToastItem>();
                item.rectTransform = &rect;
                item.text = &text;
                item.closeControl = &cr;
                // The click handler holds a weak reference, so it does nothing once the item is
                // gone.
                eng::WeakRef<ToastItem> ref(&item);
                button.onClick.AddListener(&item, [ref] {
                    if (ToastItem* i = ref.get()) i->Close();
                });
            }};
}
