#pragma once
// What the window draws of a scene object. Game code attaches a Visual to an object
// (or to a child of it) and the 3D renderer draws every active one, at the object's
// world pose. Colliders, rigid bodies and game components are never drawn by
// themselves: an object without a Visual is invisible.
//
// Shapes are procedural (no art files): unit primitives, low-poly figures built
// from primitives, and two effects that draw the presentation components on the
// same object (ParticleEffect, Trail). Headless runs keep the component as plain
// state; it costs nothing there.
//
// [SECTION] Visual          the component
// [SECTION] Registry        every active Visual of an engine, kept on enable/disable
// [SECTION] Lighting        the scene's sun, ambient and sky (optional)
#include <cstddef>
#include <deque>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/quaternion.h"
#include "platform/core/vector3.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/color.h"

namespace eng {

class Animator;
class Engine;

namespace detail {
// State that belongs to one component instance: a copy (Engine::Instantiate of a live
// object) starts fresh, so a clone registers itself instead of sharing a slot.
template <class T>
struct Fresh {
    T value{};
    Fresh() = default;
    Fresh(const Fresh&) {}
    Fresh& operator=(const Fresh&) { return *this; }
};
struct RegistrySlot {
    const Engine* engine = nullptr;
    size_t index = 0;
};
}  // namespace detail

// [SECTION] Visual

enum class VisualShape {
    // Unit primitives, centred on the object's origin (after `offset`):
    Box,       // 1 x 1 x 1
    Sphere,    // diameter 1
    Capsule,   // 1 wide, 2 tall (y), like a standing body
    Cylinder,  // diameter 1, 2 tall (y)
    Cone,      // base diameter 1 at y = -0.5, tip at y = 0.5
    Plane,     // 1 x 1 on x/z, facing up (ground, floors); never casts a shadow
    // Figures, standing on the object's origin (feet at y = 0), facing +z. `color` is
    // the outfit, `accent` the trousers / horns / second colour.
    Hero,      // about 1.8 tall, with hands for guns
    Enemy,     // about 1.5 tall, round head, stubby arms
    Brute,     // a wider, taller enemy (about 2.2)
    Boss,      // a large enemy with horns (about 3.2)
    // Small props:
    Gun,       // a pistol about 0.35 long along +z (`accent`: grip and barrel)
    Coin,      // a disc 0.5 across standing on its edge; spins by itself
    Gem,       // an octahedron 0.5 tall; spins by itself
    // Effects of the presentation components on the same object:
    Particles,  // billboards while its ParticleEffect plays (see `particles`)
    Trail,      // a ribbon behind the object while its Trail emits (`trailWidth`)
};

// How a Particles visual looks. Particles start at the object, fly out at `speed`
// within `spread` (0: straight up, 1: every direction), fall with `gravity`, and fade
// over `lifetime`; `size` is the billboard's width in metres.
struct ParticleStyle {
    int count = 24;
    float speed = 3.0f;
    float spread = 1.0f;
    float gravity = -6.0f;
    float lifetime = 0.6f;
    float size = 0.25f;
    bool additive = true;
};

class Visual : public Component {
public:
    VisualShape shape = VisualShape::Box;
    Color color = Color::white();
    Color accent{0.22f, 0.24f, 0.30f, 1.0f};
    // Pose of the shape relative to the object (offset in the object's local space).
    Vector3 offset{};
    Quaternion rotation{};
    Vector3 scale{1.0f, 1.0f, 1.0f};
    bool visible = true;
    // A soft round shadow on the ground under the shape.
    bool castShadow = true;
    // 0: lit by the sun; 1: shown in its full colour whatever the light (glows, pickups).
    float emission = 0.0f;
    // Where other solid shapes hide it, drawn in `silhouetteColor` instead of not at
    // all (a figure the player must never lose behind a wall).
    bool silhouette = false;
    Color silhouetteColor{0.45f, 0.85f, 1.0f, 1.0f};
    // 0: drawn whole; towards 1 more and more of its pixels are left out in a fine
    // even pattern, so what is behind shows through (needs no sorting).
    float fade = 0.0f;
    ParticleStyle particles;
    float trailWidth = 0.2f;
    // The animator whose parameters move a figure ("Run"/"Running" or "Speed" bob the
    // figure, the "Hit" trigger flashes it, "<Hand>Aim" raises an arm, "Fly" and layer
    // 3 lift the arms). Found on this object or a parent when the visual is enabled;
    // set it when the animator sits elsewhere.
    WeakRef<Animator> animator;

    // Every active, enabled Visual of `engine` (order is not meaningful).
    static const std::vector<Visual*>& ActiveIn(const Engine& engine);
    // How many active visuals of `engine` have this shape (diagnostics, tests).
    static size_t CountIn(const Engine& engine, VisualShape shape);

    // Renderer-side state, kept with the visual so it ends with it. Not for game code.
    struct DrawState {
        int hitCount = -1;         // the animator's "Hit" count seen last
        float flash = 0.0f;        // seconds of hit flash left
        std::deque<Vector3> trail;  // recent positions, newest first
        std::deque<float> trailAge;
        int trailClears = 0;       // the Trail's clear count seen last
    };
    DrawState& drawState() { return drawState_.value; }

    Visual() = default;
    Visual(const Visual&) = default;  // a clone: the fields, a fresh registration and draw state
    ~Visual() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Register();
    void Unregister();
    detail::Fresh<detail::RegistrySlot> slot_;
    detail::Fresh<DrawState> drawState_;
};

// [SECTION] Lighting

// The scene's light: one per scene, on any object (its pose does not matter).
// Without one the renderer uses these defaults.
class Lighting : public Component {
public:
    // The way the sunlight travels, in world space (normalised when used): by default
    // down and away from a camera behind the hero, a little from the left.
    Vector3 sunDirection{0.45f, -1.0f, 0.35f};
    Color sunColor{1.0f, 0.96f, 0.88f, 1.0f};
    float sunIntensity = 1.0f;
    Color ambient{0.42f, 0.45f, 0.52f, 1.0f};
    Color sky{0.53f, 0.70f, 0.86f, 1.0f};  // the clear colour behind everything
    // World height of the ground that blob shadows are laid on.
    float groundHeight = 0.0f;

    // The first active Lighting of `engine`, or nullptr.
    static Lighting* ActiveIn(const Engine& engine);
    Lighting() = default;
    Lighting(const Lighting&) = default;
    ~Lighting() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    detail::Fresh<const Engine*> registeredIn_;
};

}  // namespace eng
