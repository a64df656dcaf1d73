/*
 * Reduces the engine's current frame to plain values: a list of active UI elements and a list of
 * world objects in screen pixels. Capture walks the screen canvases in drawing order, then
 * projects the footprint of the visible visuals through the main camera. The finders scan these
 * lists from the front, so which element they return depends on the order Capture pushed them in.
 * The pointers they return point into the view's vectors and become invalid when those are changed
 * or destroyed.
 */
#include "sim/bot_view.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/input/input_system.h"
#include "platform/render/visual.h"
#include "platform/ui/button.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace sim {

namespace {

// Pushes an element before its children, the order FindIn depends on. An inactive object ends the
// walk for its whole subtree. `screen` is empty for the direct children of a canvas; their own
// name is then handed down to all their descendants.
void Walk(eng::Transform& t, const std::string& screen, std::vector<SeenElement>& out) {
    eng::Object& o = t.gameObject();
    if (!o.activeInHierarchy()) return;
    SeenElement e;
    e.name = o.name();
    e.screen = screen.empty() ? o.name() : screen;
    if (auto* r = o.GetComponent<eng::RectTransform>()) e.rect = r->worldRect();
    for (auto& c : o.components()) {
        // A disabled component leaves the defaults in place, so a disabled Button reads as no
        // button and a disabled Image keeps fill -1.
        if (c->isPendingRemoval() || !c->enabled()) continue;
        if (auto* text = dynamic_cast<eng::Text*>(c.get())) {
            e.text = text->text;
        } else if (auto* image = dynamic_cast<eng::Image*>(c.get())) {
            e.fill = image->fillAmount();
        } else if (auto* b = dynamic_cast<eng::Button*>(c.get())) {
            e.button = true;
            e.interactable = b->interactable;
        }
    }
    out.push_back(std::move(e));
    // The name is taken from the object again because `e` was moved into the list just above.
    const std::string& top = screen.empty() ? o.name() : screen;
    for (eng::Transform* ch : t.children()) Walk(*ch, top, out);
}

// Shapes without a case of their own count as obstacles, so a new harmless shape needs a case here
// or a place in Drawn.
SeenObject::Kind KindOf(eng::VisualShape s) {
    using S = eng::VisualShape;
    using K = SeenObject::Kind;
    switch (s) {
        case S::Hero: return K::Hero;
        case S::Enemy:
        case S::Brute: return K::Enemy;
        case S::Boss: return K::Boss;
        case S::Coin: return K::Coin;
        case S::Gem: return K::Gem;
        case S::Plane: return K::Ground;
        case S::Gun: return K::Gun;
        default: return K::Obstacle;
    }
}

// Must stay above 0: ground corners are pulled to this depth and then have to pass the test for
// being in front of the camera.
constexpr float kNearDepth = 0.5f;  // metres in front of the camera

// Without this filter particles and trails would reach the default of KindOf and be reported as
// obstacles.
bool Drawn(eng::VisualShape s) {
    using S = eng::VisualShape;
    return s != S::Particles && s != S::Trail;
}

}  // namespace

const SeenElement* BotView::Find(std::string_view name) const {
    for (const SeenElement& e : ui)
        if (e.name == name) return &e;
    return nullptr;
}

const SeenElement* BotView::FindIn(std::string_view parent, std::string_view name) const {
    bool inside = false;
    eng::Rect box;
    for (const SeenElement& e : ui) {
        if (!inside) {
            if (e.name == parent) {
                inside = true;
                box = e.rect;
            }
            continue;
        }
        // Containment is judged by the centre alone, so an element that sticks out of the parent's
        // box still matches while its middle lies inside.
        const eng::Vector2 c = e.rect.center();
        if (e.name == name && box.Contains(c)) return &e;
    }
    return nullptr;
}

const SeenObject* BotView::Hero() const {
    for (const SeenObject& o : objects)
        if (o.kind == SeenObject::Kind::Hero) return &o;
    return nullptr;
}

BotView BotView::Capture(eng::Engine& engine) {
    BotView view;
    const eng::ScreenSize screen = eng::CurrentScreen();
    view.width = static_cast<float>(screen.width);
    view.height = static_cast<float>(screen.height);

    if (eng::UISystem* ui = engine.GetSystem<eng::UISystem>()) {
        // The last frame's layout stands (the UI system lays out in LateUpdate): the
        // bot looks without changing anything. Screen canvases in drawing order; world-space ones (health bars) are seen
        // with their objects.
        std::vector<eng::Canvas*> canvases = ui->RootCanvases();
        // The sort is stable, so canvases with equal sortingOrder keep the order in which the UI
        // system lists them.
        std::stable_sort(canvases.begin(), canvases.end(),
                         [](const eng::Canvas* a, const eng::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
        for (eng::Canvas* c : canvases) {
            if (c->renderMode != eng::Canvas::RenderMode::ScreenSpace || !c->gameObject().activeInHierarchy()) continue;
            for (eng::Transform* ch : c->transform().children()) Walk(*ch, {}, view.ui);
        }
    }

    const eng::Camera* camera = eng::Camera::main();
    // Without a main camera the view still carries the UI, with an empty object list.
    if (!camera) return view;
    // Five points per object: the camera's pose and lens are read once.
    const eng::Camera::ScreenProjection projection = camera->Projection();
    const eng::Rect onScreen{0.0f, 0.0f, view.width, view.height};
    for (const eng::Visual* v : eng::Visual::ActiveIn(engine)) {
        if (!v->visible || !Drawn(v->shape)) continue;
        const eng::Transform& t = v->transform();
        const eng::Vector3 centre = t.position() + t.rotation() * v->offset;
        const eng::Vector3 size = t.lossyScale() * 1.0f;
        // Half the footprint's width and depth: a world scale of 2 with a visual scale of 1.5
        // gives 1.5. The absolute value keeps mirrored (negative) scales from giving negative
        // halves.
        const eng::Vector3 half{std::fabs(size.x * v->scale.x) * 0.5f, 0.0f, std::fabs(size.z * v->scale.z) * 0.5f};
        // The footprint on the ground: the shape's four corners at its foot (a figure's
        // square as it stands, so its size on screen does not change as it turns).
        const bool figure = v->shape == eng::VisualShape::Hero || v->shape == eng::VisualShape::Enemy ||
                            v->shape == eng::VisualShape::Brute || v->shape == eng::VisualShape::Boss;
        const eng::Quaternion turn = figure ? eng::Quaternion::identity() : t.rotation() * v->rotation;
        const eng::Vector3 foot{centre.x, 0.0f, centre.z};
        const eng::Vector3 footOnScreen = projection.ToScreen(foot);
        const bool ground = KindOf(v->shape) == SeenObject::Kind::Ground;
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        bool inFront = true;
        for (int corner = 0; corner < 4; ++corner) {
            // The two low bits of `corner` choose the signs: 0 is (-x, -z), 1 is (+x, -z), 2 is
            // (-x, +z) and 3 is (+x, +z).
            eng::Vector3 local{corner & 1 ? half.x : -half.x, 0.0f, corner & 2 ? half.z : -half.z};
            eng::Vector3 world = foot + turn * local;
            // A tilted visual would lift some corners off the ground; they are pressed back to
            // height 0.
            world.y = 0.0f;
            eng::Vector3 p = projection.ToScreen(world);
            // The ground reaches behind the camera when the hero is far up the map:
            // what is seen of it ends at the bottom of the view, not where it ends.
            if (ground && p.z <= kNearDepth && footOnScreen.z > kNearDepth) {
                // Depth changes linearly along the line from foot to corner, so this share lands
                // on kNearDepth. With the foot at depth 10 and the corner at -9 it is 9.5 / 19 =
                // 0.5, and halfway the depth is 0.5.
                const float share = (footOnScreen.z - kNearDepth) / (footOnScreen.z - p.z);
                world = foot + (world - foot) * share;
                p = projection.ToScreen(world);
            }
            // One corner at or behind the camera drops the whole object, since its projection
            // would spoil the rectangle.
            if (p.z <= 0.0f) inFront = false;
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        eng::Vector3 at = footOnScreen;
        if (!inFront || at.z <= 0.0f) continue;
        SeenObject o;
        o.kind = KindOf(v->shape);
        o.at = {at.x, at.y};
        o.extent = {minX, minY, maxX - minX, maxY - minY};
        o.depth = at.z;
        // `at` can lie off screen for an object that is listed because its footprint reaches into
        // the view.
        const bool overlaps = o.extent.xMax() >= 0.0f && o.extent.xMin() <= view.width && o.extent.yMax() >= 0.0f &&
                              o.extent.yMin() <= view.height;
        if (o.kind == SeenObject::Kind::Ground ? overlaps : (onScreen.Contains(o.at) || overlaps))
            view.objects.push_back(o);
    }
    return view;
}

}  // namespace sim
