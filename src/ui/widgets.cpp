/*
 * Builds the UI elements that screens are made of, in layers. Node and Fill create an object under
 * a parent and set its rectangle; AddImage, AddIcon and AddText put one component on an object
 * that already exists. Label, ScrollList and MakeButton combine the two steps and return the
 * component the caller goes on to set up. Nothing is kept between calls, so an element's place
 * depends only on its parent and the arguments.
 */
#include "ui/widgets.h"

namespace widgets {

eng::Object& Node(eng::Engine& e, const std::string& name, eng::Object& parent, eng::Vector2 anchor, eng::Vector2 size,
                  eng::Vector2 pos, eng::Vector2 pivot) {
    eng::Object& o = e.CreateObject(name, &parent);
    auto& r = eng::EnsureRect(o);
    // With both anchors on one point the size delta is the element's full size, so resizing the
    // parent moves the element but doesn't stretch it.
    r.SetAnchors(anchor, anchor);
    // A negative pivot x, the default, means "same as the anchor": anchored at {1, 1} with pos
    // {-20, -20}, the element's top right corner sits 20 units inside the parent's.
    r.SetPivot(pivot.x < 0 ? anchor : pivot);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(pos);
    return o;
}

eng::Object& Node(eng::Engine& e, const std::string& name, eng::Object& parent, eng::Vector2 size, eng::Vector2 pos) {
    return Node(e, name, parent, {0.5f, 0.5f}, size, pos);
}

eng::Object& Fill(eng::Engine& e, const std::string& name, eng::Object& parent) {
    eng::Object& o = e.CreateObject(name, &parent);
    auto& r = eng::EnsureRect(o);
    r.StretchToParent();
    r.SetAnchoredPosition({0, 0});  // centred on the parent, whatever its pivot
    return o;
}

eng::ScrollRect& ScrollList(eng::Engine& e, const std::string& name, eng::Object& parent, float top, float bottom,
                            const std::string& contentName) {
    eng::Object& view = Fill(e, name, parent);
    auto& r = eng::EnsureRect(view);
    // The rectangle is stretched, so its size delta is relative to the parent. With top 100 and
    // bottom 40 in a parent 1000 high, the view is 860 high and its centre moves down 30, leaving
    // exactly those two margins.
    r.SetSizeDelta({0, -(top + bottom)});
    r.SetAnchoredPosition({0, (bottom - top) / 2});
    // Clear, but under the pointer: the wheel and a drag work between the rows too.
    AddImage(view, "scroll_view", eng::ImageShape::Rect, eng::Color{0, 0, 0, 0}, /*raycast=*/true);
    auto& scroll = view.AddComponent<eng::ScrollRect>();
    eng::Object& content = e.CreateObject(contentName, &view);
    auto& c = eng::EnsureRect(content);
    c.SetSizeDelta({0, 0});
    scroll.SetContent(c);
    return scroll;
}

eng::Image& AddImage(eng::Object& o, const std::string& sprite, eng::ImageShape shape, eng::Color color, bool raycast) {
    auto& i = o.AddComponent<eng::Image>();
    i.sprite = sprite;
    i.shape = shape;
    i.color = color;
    i.raycastTarget = raycast;
    return i;
}

eng::Image& AddIcon(eng::Object& o, const std::string& sprite, const std::string& iconPath, eng::Color tint) {
    // Without a file (one chosen later, or a tool's data without icons) it draws nothing.
    eng::Image& i = AddImage(o, sprite, eng::ImageShape::Rect, iconPath.empty() ? eng::Color::clear() : tint);
    // Setting a path later isn't enough to show the icon: the tint was dropped for clear, so the
    // colour must be set as well.
    i.icon = iconPath;
    return i;
}

eng::Text& AddText(eng::Object& o, const std::string& text, float fontSize, eng::TextAnchor align, eng::Color color) {
    auto& t = o.AddComponent<eng::Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.alignment = align;
    t.color = color;
    t.raycastTarget = false;  // a label over a button lets the button take the press
    return t;
}

eng::Text& Label(eng::Engine& e, const std::string& name, eng::Object& parent, const std::string& text, float fontSize,
                 eng::Vector2 anchor, eng::Vector2 size, eng::Vector2 pos, eng::TextAnchor align, eng::Color color) {
    return AddText(Node(e, name, parent, anchor, size, pos), text, fontSize, align, color);
}

eng::Text& Label(eng::Engine& e, const std::string& name, eng::Object& parent, const std::string& text, float fontSize,
                 eng::Vector2 size, eng::Vector2 pos, eng::TextAnchor align, eng::Color color) {
    return AddText(Node(e, name, parent, size, pos), text, fontSize, align, color);
}

float FitFontSize(const std::string& text, float fontSize, float width) {
    const float w = eng::LayoutText(text, fontSize, 0.0f, eng::FontMetrics::Active()).width;
    // Scales on the basis that width grows in proportion to font size: text 300 wide at size 40
    // gets about 26.7 for a width of 200. Text that already fits, or measures zero, keeps its
    // size.
    return w > width && w > 0.0f ? fontSize * width / w : fontSize;
}

eng::Button& MakeButton(eng::Engine& e, const std::string& name, eng::Object& parent, const std::string& label,
                        eng::Vector2 anchor, eng::Vector2 size, eng::Vector2 pos, eng::Color color, float fontSize,
                        eng::ImageShape shape) {
    eng::Object& o = Node(e, name, parent, anchor, size, pos);
    AddImage(o, "button", shape, color, /*raycast=*/true);
    // The label fills the button at the given size and isn't fitted, so a long text needs a size
    // from FitFontSize.
    if (!label.empty()) AddText(Fill(e, "Text", o), label, fontSize);
    return o.AddComponent<eng::Button>();
}

}  // namespace widgets
