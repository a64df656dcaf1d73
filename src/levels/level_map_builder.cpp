#include "levels/level_map_builder.h"

#include <algorithm>

#include "levels/canopy_fade.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/core/quaternion.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/visual.h"
#include "run/game_layers.h"

namespace {

// Colliders reach this far below the ground, so a ray cast along the ground (the
// enemies' obstacle check) meets a wall's side, never the edge of its base.
constexpr float kBelowGround = 0.1f;
// The ground runs this far beyond the walls, so the edge of the world is not in view.
constexpr float kGroundMargin = 20.0f;
constexpr float kGroundThickness = 1.0f;

eng::Visual& AddVisual(eng::Object& o, eng::VisualShape shape, eng::Color color, eng::Vector3 scale) {
    auto& v = o.AddComponent<eng::Visual>();
    v.shape = shape;
    v.color = color;
    v.scale = scale;
    return v;
}

// The unit primitive's scale that gives a shape of `size` (cylinders and capsules
// are 2 tall at scale 1).
eng::Vector3 VisualScale(eng::VisualShape shape, eng::Vector3 size) {
    if (shape == eng::VisualShape::Cylinder || shape == eng::VisualShape::Capsule) return {size.x, size.y * 0.5f, size.z};
    return size;
}

// A static collider matching the piece, on the object placed at the piece's centre.
void AddCollider(eng::Object& o, const MapPiece& p) {
    const float r = p.size.x * 0.5f;
    switch (p.shape) {
        case eng::VisualShape::Cylinder:
        case eng::VisualShape::Capsule: {
            // The straight part spans the piece's full height; the caps lie beyond it.
            auto& c = o.AddComponent<eng::CapsuleCollider>();
            c.SetRadius(r);
            c.SetHeight(p.shape == eng::VisualShape::Cylinder ? p.size.y + 2.0f * r + kBelowGround
                                                              : std::max(p.size.y, 2.0f * r) + kBelowGround);
            c.SetCenter({0.0f, -kBelowGround * 0.5f, 0.0f});
            c.SetIsTrigger(!p.solid);
            break;
        }
        case eng::VisualShape::Sphere: {
            auto& c = o.AddComponent<eng::SphereCollider>();
            c.SetRadius(std::max({p.size.x, p.size.y, p.size.z}) * 0.5f);
            c.SetIsTrigger(!p.solid);
            break;
        }
        case eng::VisualShape::Cone: {
            // A cone blocks about as much as a post of half its base, through its height.
            auto& c = o.AddComponent<eng::CapsuleCollider>();
            c.SetRadius(r * 0.5f);
            c.SetHeight(std::max(p.size.y, r) + kBelowGround);
            c.SetCenter({0.0f, -kBelowGround * 0.5f, 0.0f});
            c.SetIsTrigger(!p.solid);
            break;
        }
        default: {
            auto& c = o.AddComponent<eng::BoxCollider>();
            c.SetSize({p.size.x, p.size.y + kBelowGround, p.size.z});
            c.SetCenter({0.0f, -kBelowGround * 0.5f, 0.0f});
            c.SetIsTrigger(!p.solid);
            break;
        }
    }
}

void BuildPiece(eng::Engine& engine, eng::Object& parent, const MapPiece& p, int layer) {
    eng::Object& o = engine.CreateObject(p.name, &parent);
    o.SetLayer(layer);
    o.transform().SetLocalPosition({p.position.x, p.position.y + p.size.y * 0.5f, p.position.z});
    o.transform().SetLocalRotation(eng::Quaternion::Euler(0.0f, p.rotationY, 0.0f));
    AddCollider(o, p);
    eng::Visual& look = AddVisual(o, p.shape, p.color, VisualScale(p.shape, p.size));
    // A decoration prop held above head height (a canopy) thins out over the hero.
    constexpr float kOverHead = 1.2f;
    if (layer == GameLayer::Prop && p.position.y >= kOverHead) {
        auto& fade = o.AddComponent<CanopyFade>();
        fade.visual = &look;
        fade.radius = std::max(p.size.x, p.size.z) * 0.5f + 0.5f;
    }
}

// The boundary is part of the ground: it holds the hero (and whatever else stands on
// the ground) in, while the enemies, planar walkers that ignore the ground, pass
// it. A spawn point on the ring round a hero near the edge can lie outside the
// walls; an enemy (or the boss) placed there must still reach the hero.
void BuildWall(eng::Engine& engine, eng::Object& parent, const char* name, eng::Vector3 centre, eng::Vector3 size,
               eng::Color color) {
    MapPiece wall;
    wall.name = name;
    wall.position = {centre.x, 0.0f, centre.z};
    wall.size = size;
    wall.color = color;
    wall.solid = true;
    BuildPiece(engine, parent, wall, GameLayer::Ground);
}

}  // namespace

eng::Object& BuildLevelMap(eng::Engine& engine, const LevelMap& map) {
    eng::Object& root = engine.CreateObject("Map_" + map.id);
    auto& marker = root.AddComponent<LevelMapRoot>();
    marker.id = map.id;
    marker.playerStart = map.playerStart;

    auto& light = root.AddComponent<eng::Lighting>();
    light.sky = map.sky;
    light.ambient = map.ambient;
    light.sunColor = map.sunColor;
    light.sunIntensity = map.sunIntensity;
    light.groundHeight = 0.0f;

    const float t = map.wallThickness;
    const float outerW = map.width + 2.0f * t, outerD = map.depth + 2.0f * t;

    // Ground: a slab whose top is y = 0, under the walls and beyond them.
    eng::Object& ground = engine.CreateObject("Ground", &root);
    ground.SetLayer(GameLayer::Ground);
    ground.transform().SetLocalPosition({0.0f, -kGroundThickness * 0.5f, 0.0f});
    ground.AddComponent<eng::BoxCollider>().SetSize(
        {outerW + 2.0f * kGroundMargin, kGroundThickness, outerD + 2.0f * kGroundMargin});
    auto& groundLook = AddVisual(ground, eng::VisualShape::Plane, map.groundColor,
                                 {outerW + 2.0f * kGroundMargin, 1.0f, outerD + 2.0f * kGroundMargin});
    groundLook.offset = {0.0f, kGroundThickness * 0.5f, 0.0f};
    groundLook.castShadow = false;

    // Boundary: four walls just outside the playing area, overlapping at the corners.
    eng::Object& boundary = engine.CreateObject("Boundary", &root);
    const float h = map.wallHeight;
    const float hx = (map.width + t) * 0.5f, hz = (map.depth + t) * 0.5f;
    BuildWall(engine, boundary, "WallNorth", {0.0f, 0.0f, hz}, {outerW, h, t}, map.wallColor);
    BuildWall(engine, boundary, "WallSouth", {0.0f, 0.0f, -hz}, {outerW, h, t}, map.wallColor);
    BuildWall(engine, boundary, "WallEast", {hx, 0.0f, 0.0f}, {t, h, outerD}, map.wallColor);
    BuildWall(engine, boundary, "WallWest", {-hx, 0.0f, 0.0f}, {t, h, outerD}, map.wallColor);

    eng::Object& obstacles = engine.CreateObject("Obstacles", &root);
    for (const MapPiece& p : map.obstacles) BuildPiece(engine, obstacles, p, GameLayer::Obstacle);

    eng::Object& props = engine.CreateObject("Props", &root);
    // A solid prop blocks the enemies' bodies as an obstacle does, so it sits on the
    // layer their path-finding looks for: else an enemy behind it pushes at it for ever.
    for (const MapPiece& p : map.props) BuildPiece(engine, props, p, p.solid ? GameLayer::Obstacle : GameLayer::Prop);

    // Chests that land farther than their reach from this object break at once.
    eng::Object& zone = engine.CreateObject("Zone", &root);
    zone.SetTag("Zone");
    zone.transform().SetLocalPosition(map.zone);
    return root;
}
