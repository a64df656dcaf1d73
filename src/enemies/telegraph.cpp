/*
 * Marks a patch of ground with two flat discs and grows the upper one as time passes, until the
 * object destroys itself. Create fills in the fields and sizes the discs; Update then advances the
 * clock and resizes the fill through ShowFill. The area test reads only positions and a radius, so
 * Covers works without a live marker.
 */
#include "enemies/telegraph.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/render/visual.h"

namespace {

constexpr float kDiscHeight = 0.01f;  // a unit cylinder is 2 tall: 0.02 units thick

eng::Visual& Disc(eng::Object& o, eng::Color color, float emission) {
    auto& v = o.AddComponent<eng::Visual>();
    v.shape = eng::VisualShape::Cylinder;
    v.color = color;
    v.emission = emission;
    v.castShadow = false;
    return v;
}

}  // namespace

Telegraph& Telegraph::Create(eng::Engine& engine, eng::Vector3 at, float radius, float duration) {
    Telegraph* made = nullptr;
    engine.Build([&] {
        eng::Object& root = engine.CreateObject("Telegraph");
        root.transform().SetPosition({at.x, at.y + kLift, at.z});
        eng::Object& area = engine.CreateObject("Area", &root);
        Disc(area, {0.45f, 0.06f, 0.05f, 1.0f}, 0.5f).scale = {2.0f * radius, kDiscHeight, 2.0f * radius};
        eng::Object& fillObject = engine.CreateObject("Fill", &root);
        fillObject.transform().SetLocalPosition({0.0f, kDiscHeight, 0.0f});  // drawn over the area
        auto& t = root.AddComponent<Telegraph>();
        t.radius = radius;
        t.duration = duration;
        t.fill = &Disc(fillObject, {1.0f, 0.35f, 0.1f, 1.0f}, 1.0f);
        // Needs radius, duration and fill set first; it gives the fill its starting size before
        // any Update has run.
        t.ShowFill();
        made = &t;
    });
    return *made;
}

// A duration of zero or less counts as complete, which avoids the division; the clamp keeps the
// disc full while it lingers.
float Telegraph::Progress() const { return duration > 0.0f ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f; }

bool Telegraph::Covers(eng::Vector3 centre, float radius, eng::Vector3 p) {
    const float dx = p.x - centre.x, dz = p.z - centre.z;
    // The rim counts as inside: with radius 2.5, offsets 1.5 and 2.0 give 6.25 <= 6.25.
    return dx * dx + dz * dz <= radius * radius;
}

bool Telegraph::Contains(eng::Vector3 p) const { return Covers(transform().position(), radius, p); }

void Telegraph::Update() {
    elapsed += eng::Time::deltaTime();
    ShowFill();
    if (elapsed >= duration + kLinger) engine().Destroy(gameObject());
}

void Telegraph::ShowFill() {
    if (eng::Visual* v = fill.get()) {
        const float d = 2.0f * radius * Progress();
        v->scale = {d, kDiscHeight, d};
    }
}
