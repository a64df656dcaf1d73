/*
 * Writes the active elements of each root canvas as indented text, a parent before its children.
 * The engine form settles the layout first and then joins the canvases' texts; the canvas form
 * reads the rectangles as they stand. On the way down, each enabled scroll view narrows the clip
 * rectangle handed to its descendants, and that rectangle decides which details are left out.
 */
#include "platform/ui/ui_tree_dump.h"

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace eng {

namespace {

// Under a scroll view (`clip` set) an element's graphics and controls are listed only
// when they lie inside the viewport: what is scrolled out, even in part, is not seen
// whole. The element's own line stays (marked "clipped") so the tree keeps its shape.
void DumpNode(Transform& t, int depth, const Rect* clip, std::string& out) {
    Object& o = t.gameObject();
    if (!o.activeInHierarchy()) return;
    std::string pad(static_cast<size_t>(depth) * 2, ' ');
    // Stays true for an object without a RectTransform, so its controls are listed even under a
    // scroll view.
    bool shown = true;
    if (auto* r = o.GetComponent<RectTransform>()) {
        Rect w = r->worldRect();
        shown = !clip || Inside(w, *clip);
        out += fmt::format("{}{} [{:.1f} {:.1f} {:.1f} {:.1f}]{}\n", pad, o.name(), w.x, w.y, w.width, w.height,
                           shown ? "" : " clipped");
    } else {
        out += fmt::format("{}{}\n", pad, o.name());
    }
    for (auto& c : o.components()) {
        if (c->isPendingRemoval() || !c->enabled()) continue;
        if (auto* sr = dynamic_cast<ScrollRect*>(c.get())) {
            out += fmt::format("{}  - scroll={:.2f}/{:.1f}\n", pad, sr->scroll(), sr->maxScroll());
            continue;
        }
        // Tested before Graphic, which Text derives from, and before `shown`: a text is kept or
        // dropped by its drawn box alone, even when its element's rectangle says otherwise.
        if (auto* text = dynamic_cast<Text*>(c.get())) {
            // Where the glyphs land, which may pass the element's rectangle.
            Rect d = text->DrawnRect();
            if (clip && !Inside(d, *clip)) continue;
            out += fmt::format("{}  - {} drawn=[{:.1f} {:.1f} {:.1f} {:.1f}]\n", pad, text->Describe(), d.x, d.y, d.width,
                               d.height);
        } else if (!shown) {
            continue;
        } else if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            out += pad + "  - " + g->Describe() + "\n";
        } else if (auto* b = dynamic_cast<Button*>(c.get()))
            out += pad + (b->interactable ? "  - button\n" : "  - button (not interactable)\n");
        else if (auto* s = dynamic_cast<Slider*>(c.get()))
            out += fmt::format("{}  - slider value={:g}\n", pad, s->value());
        else if (auto* f = dynamic_cast<InputField*>(c.get()))
            out += fmt::format("{}  - input \"{}\"{}\n", pad, f->text(), f->isFocused() ? " focused" : "");
    }
    Rect inner;
    if (ClipRectOf(o, inner)) {
        // Nested viewports only shrink: [0 60 200 100] inside [0 0 200 100] leaves [0 60 200 40].
        // `inner` belongs to this call, which outlasts the recursion that points to it.
        if (clip) inner = Intersect(inner, *clip);
        clip = &inner;
    }
    for (Transform* ch : t.children()) DumpNode(*ch, depth + 1, clip, out);
}

}  // namespace

std::string DumpUITree(Canvas& canvas) {
    std::string out = fmt::format(
        "canvas {} ({}, order {}, scale {:.3f})\n", canvas.gameObject().name(),
        canvas.renderMode == Canvas::RenderMode::ScreenSpace ? "screen" : "world", canvas.sortingOrder,
        canvas.scaleFactor());
    for (Transform* ch : canvas.transform().children()) DumpNode(*ch, 1, nullptr, out);
    return out;
}

std::string DumpUITree(Engine& engine) {
    UISystem* ui = engine.GetSystem<UISystem>();
    // Serves an engine that has no UI system; its constructor has the engine track canvases, which
    // RootCanvases walks.
    UISystem local(engine);
    UISystem& sys = ui ? *ui : local;
    sys.LayoutNow();
    std::string out;
    for (Canvas* c : sys.RootCanvases()) out += DumpUITree(*c);
    return out;
}

}  // namespace eng
