#include "platform/ui/ui_tree_dump.h"

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace eng {

namespace {

void DumpNode(Transform& t, int depth, std::string& out) {
    Object& o = t.gameObject();
    if (!o.activeInHierarchy()) return;
    std::string pad(static_cast<size_t>(depth) * 2, ' ');
    if (auto* r = o.GetComponent<RectTransform>()) {
        Rect w = r->worldRect();
        out += fmt::format("{}{} [{:.1f} {:.1f} {:.1f} {:.1f}]\n", pad, o.name(), w.x, w.y, w.width, w.height);
    } else {
        out += fmt::format("{}{}\n", pad, o.name());
    }
    for (auto& c : o.components()) {
        if (c->isPendingRemoval() || !c->enabled()) continue;
        if (auto* text = dynamic_cast<Text*>(c.get())) {
            // Where the glyphs land, which may pass the element's rectangle.
            Rect d = text->DrawnRect();
            out += fmt::format("{}  - {} drawn=[{:.1f} {:.1f} {:.1f} {:.1f}]\n", pad, text->Describe(), d.x, d.y, d.width,
                               d.height);
        } else if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            out += pad + "  - " + g->Describe() + "\n";
        } else if (auto* b = dynamic_cast<Button*>(c.get()))
            out += pad + (b->interactable ? "  - button\n" : "  - button (not interactable)\n");
        else if (auto* s = dynamic_cast<Slider*>(c.get()))
            out += fmt::format("{}  - slider value={:g}\n", pad, s->value());
        else if (auto* f = dynamic_cast<InputField*>(c.get()))
            out += fmt::format("{}  - input \"{}\"{}\n", pad, f->text(), f->isFocused() ? " focused" : "");
    }
    for (Transform* ch : t.children()) DumpNode(*ch, depth + 1, out);
}

}  // namespace

std::string DumpUITree(Canvas& canvas) {
    std::string out = fmt::format(
        "canvas {} ({}, order {}, scale {:.3f})\n", canvas.gameObject().name(),
        canvas.renderMode == Canvas::RenderMode::ScreenSpace ? "screen" : "world", canvas.sortingOrder,
        canvas.scaleFactor());
    for (Transform* ch : canvas.transform().children()) DumpNode(*ch, 1, out);
    return out;
}

std::string DumpUITree(Engine& engine) {
    UISystem* ui = engine.GetSystem<UISystem>();
    UISystem local(engine);
    UISystem& sys = ui ? *ui : local;
    sys.LayoutNow();
    std::string out;
    for (Canvas* c : sys.RootCanvases()) out += DumpUITree(*c);
    return out;
}

}  // namespace eng
