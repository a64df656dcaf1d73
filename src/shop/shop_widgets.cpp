/*
 * Makes interface elements in layers: Node and Fill create a child object with its rectangle,
 * AddImage and AddText put a graphic on an object, and Label and MakeButton combine these. The
 * helpers return references to what they made, so a caller can adjust it or use a new object as
 * the next parent.
 */
#include "shop/shop_widgets.h"

#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace shop_ui {

eng::Object& Node(eng::Engine& e, const std::string& name, eng::Object& parent, eng::Vector2 anchor,
                  eng::Vector2 size, eng::Vector2 pos, eng::Vector2 pivot) {
    eng::Object& o = e.CreateObject(name, &parent);
    auto& r = eng::EnsureRect(o);
    // Both anchors sit on one point, so the size delta is the element's full size and does not
    // stretch with the parent.
    r.SetAnchors(anchor, anchor);
    // A negative pivot x means "same as the anchor": with anchor {1, 1} the element hangs by its
    // top right corner, and pos is the offset from the parent's corner.
    r.SetPivot(pivot.x < 0 ? anchor : pivot);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(pos);
    return o;
}

eng::Object& Fill(eng::Engine& e, const std::string& name, eng::Object& parent) {
    eng::Object& o = e.CreateObject(name, &parent);
    auto& r = eng::EnsureRect(o);
    r.StretchToParent();
    r.SetAnchoredPosition({0, 0});
    return o;
}

eng::Image& AddImage(eng::Object& o, const std::string& sprite, eng::Color color, bool raycast) {
    auto& i = o.AddComponent<eng::Image>();
    i.sprite = sprite;
    i.color = color;
    i.raycastTarget = raycast;
    return i;
}

eng::Text& AddText(eng::Object& o, const std::string& text, float fontSize, eng::TextAnchor align, eng::Color color) {
    auto& t = o.AddComponent<eng::Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.alignment = align;
    t.color = color;
    t.raycastTarget = false;
    return t;
}

eng::Text& Label(eng::Engine& e, const std::string& name, eng::Object& parent, const std::string& text, float fontSize,
                 eng::Vector2 anchor, eng::Vector2 size, eng::Vector2 pos, eng::TextAnchor align, eng::Color color) {
    return AddText(Node(e, name, parent, anchor, size, pos), text, fontSize, align, color);
}

eng::Button& MakeButton(eng::Engine& e, const std::string& name, eng::Object& parent, const std::string& label,
                        eng::Vector2 anchor, eng::Vector2 size, eng::Vector2 pos, eng::Color color, float fontSize) {
    eng::Object& o = Node(e, name, parent, anchor, size, pos);
    // The image is what a press hits, since AddText turns raycasts off for the label over it.
    AddImage(o, "button", color, /*raycast=*/true);
    // An empty label creates no "Text" child at all.
    if (!label.empty()) AddText(Fill(e, "Text", o), label, fontSize);
    return o.AddComponent<eng::Button>();
}

}  // namespace shop_ui
