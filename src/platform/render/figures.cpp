/*
 * Holds the part lists that make up each visual shape, with the walking test and shadow size that
 * go with them. Figures are placed by hand with their feet near y = 0 and their face towards +z,
 * and the bigger enemies are scaled copies of the small one. The lists are built once, on the
 * first lookup, into a static table. PartsOf hands out references into that table, so all callers
 * share the same lists.
 */
#include "platform/render/figures.h"

#include <map>

namespace eng::render {

namespace {

using P = FigurePart;
using R = PartRole;
using C = PartColor;

// Parts of one limb repeat the same joint: the shoe turns about the hip at y 0.8 with its leg, the
// hand about the shoulder at y 1.38 with its sleeve. Changing the joint on only one of them would
// pull the limb apart when it swings.
std::vector<FigurePart> Hero() {
    return {
        P{MeshId::Box, {-0.14f, 0.42f, 0}, {0.22f, 0.78f, 0.26f}, {}, C::Accent, R::LegLeft, {-0.14f, 0.8f, 0}},
        P{MeshId::Box, {0.14f, 0.42f, 0}, {0.22f, 0.78f, 0.26f}, {}, C::Accent, R::LegRight, {0.14f, 0.8f, 0}},
        P{MeshId::Box, {-0.14f, 0.06f, 0.05f}, {0.24f, 0.12f, 0.36f}, {}, C::Dark, R::LegLeft, {-0.14f, 0.8f, 0}},
        P{MeshId::Box, {0.14f, 0.06f, 0.05f}, {0.24f, 0.12f, 0.36f}, {}, C::Dark, R::LegRight, {0.14f, 0.8f, 0}},
        P{MeshId::Box, {0, 1.1f, 0}, {0.58f, 0.64f, 0.34f}, {}, C::Main},
        P{MeshId::Box, {0, 0.84f, 0}, {0.6f, 0.1f, 0.36f}, {}, C::Dark, R::Static, {}, true},  // belt
        P{MeshId::Sphere, {0, 1.63f, 0}, {0.44f, 0.46f, 0.44f}, {}, C::Skin, R::Head},
        P{MeshId::Sphere, {0, 1.75f, -0.03f}, {0.47f, 0.26f, 0.47f}, {}, C::Dark, R::Head},  // hair
        P{MeshId::Box, {-0.09f, 1.65f, 0.205f}, {0.06f, 0.09f, 0.03f}, {}, C::Dark, R::Head, {}, true},
        P{MeshId::Box, {0.09f, 1.65f, 0.205f}, {0.06f, 0.09f, 0.03f}, {}, C::Dark, R::Head, {}, true},
        P{MeshId::Box, {-0.39f, 1.12f, 0}, {0.16f, 0.58f, 0.18f}, {}, C::Main, R::ArmLeft, {-0.39f, 1.38f, 0}},
        P{MeshId::Box, {0.39f, 1.12f, 0}, {0.16f, 0.58f, 0.18f}, {}, C::Main, R::ArmRight, {0.39f, 1.38f, 0}},
        P{MeshId::Box, {-0.39f, 0.78f, 0}, {0.16f, 0.15f, 0.17f}, {}, C::Skin, R::ArmLeft, {-0.39f, 1.38f, 0}},
        P{MeshId::Box, {0.39f, 0.78f, 0}, {0.16f, 0.15f, 0.17f}, {}, C::Skin, R::ArmRight, {0.39f, 1.38f, 0}},
    };
}

// Also the base of Brute and Boss, so an edit here changes all three. Only the pupils are marked
// as detail; the whites just behind them stay when the figure is small on screen.
std::vector<FigurePart> Enemy() {
    return {
        P{MeshId::Box, {-0.17f, 0.17f, 0}, {0.2f, 0.34f, 0.22f}, {}, C::Accent, R::LegLeft, {-0.17f, 0.34f, 0}},
        P{MeshId::Box, {0.17f, 0.17f, 0}, {0.2f, 0.34f, 0.22f}, {}, C::Accent, R::LegRight, {0.17f, 0.34f, 0}},
        P{MeshId::Capsule, {0, 0.74f, 0}, {0.72f, 0.42f, 0.6f}, {}, C::Main},
        P{MeshId::Sphere, {0, 1.22f, 0.02f}, {0.56f, 0.52f, 0.54f}, {}, C::Main, R::Head},
        P{MeshId::Box, {-0.12f, 1.27f, 0.25f}, {0.13f, 0.15f, 0.06f}, {}, C::White, R::Head},
        P{MeshId::Box, {0.12f, 1.27f, 0.25f}, {0.13f, 0.15f, 0.06f}, {}, C::White, R::Head},
        P{MeshId::Box, {-0.12f, 1.26f, 0.285f}, {0.05f, 0.07f, 0.02f}, {}, C::Dark, R::Head, {}, true},
        P{MeshId::Box, {0.12f, 1.26f, 0.285f}, {0.05f, 0.07f, 0.02f}, {}, C::Dark, R::Head, {}, true},
        P{MeshId::Box, {-0.44f, 0.78f, 0.06f}, {0.14f, 0.42f, 0.14f}, {}, C::Accent, R::ArmLeft, {-0.44f, 0.98f, 0}},
        P{MeshId::Box, {0.44f, 0.78f, 0.06f}, {0.14f, 0.42f, 0.14f}, {}, C::Accent, R::ArmRight, {0.44f, 0.98f, 0}},
    };
}

// Works on its own copy of the list. Position, size and joint have to grow together, or a limb
// would swing about a point away from its end: at 1.45 the enemy's hip moves from y 0.34 to 0.493.
// Angles are kept, which suits the enemy because none of its parts is rotated.
std::vector<FigurePart> Scaled(std::vector<FigurePart> parts, Vector3 s) {
    for (FigurePart& p : parts) {
        p.position = Vector3::Scale(p.position, s);
        p.scale = Vector3::Scale(p.scale, s);
        p.joint = Vector3::Scale(p.joint, s);
    }
    return parts;
}

std::vector<FigurePart> Boss() {
    Vector3 s{2.1f, 2.1f, 2.1f};
    std::vector<FigurePart> parts = Scaled(Enemy(), s);
    // Added after the scaling, so each number is multiplied by s here: 1.55 becomes 3.255. The two
    // cones mirror each other in x and in tilt, and the Head role makes them move with the scaled
    // head.
    parts.push_back({MeshId::Cone, {-0.2f * s.x, 1.55f * s.y, 0}, {0.12f * s.x, 0.3f * s.y, 0.12f * s.z}, {0, 0, 20},
                     C::Gold, R::Head});
    parts.push_back({MeshId::Cone, {0.2f * s.x, 1.55f * s.y, 0}, {0.12f * s.x, 0.3f * s.y, 0.12f * s.z}, {0, 0, -20},
                     C::Gold, R::Head});
    return parts;
}

// The cylinder is turned 90 degrees about x so that its length lies along z, the way the gun
// points.
std::vector<FigurePart> Gun() {
    return {
        P{MeshId::Box, {0, 0, 0.06f}, {0.08f, 0.1f, 0.3f}, {}, C::Main},
        P{MeshId::Cylinder, {0, 0.015f, 0.24f}, {0.045f, 0.04f, 0.045f}, {90, 0, 0}, C::Accent},
        P{MeshId::Box, {0, -0.1f, -0.04f}, {0.07f, 0.16f, 0.08f}, {-12, 0, 0}, C::Accent},
    };
}

std::vector<FigurePart> Single(MeshId mesh, Vector3 scale = {1, 1, 1}, Vector3 euler = {}) {
    return {P{mesh, {}, scale, euler, C::Main}};
}

const std::map<VisualShape, std::vector<FigurePart>>& Table() {
    // A function-local static is initialised once, even if several threads arrive together.
    // Particles and Trail have entries with empty lists, as they have no solid parts.
    static const std::map<VisualShape, std::vector<FigurePart>> table = {
        {VisualShape::Box, Single(MeshId::Box)},
        {VisualShape::Sphere, Single(MeshId::Sphere)},
        {VisualShape::Capsule, Single(MeshId::Capsule)},
        {VisualShape::Cylinder, Single(MeshId::Cylinder)},
        {VisualShape::Cone, Single(MeshId::Cone)},
        {VisualShape::Plane, Single(MeshId::Plane)},
        {VisualShape::Hero, Hero()},
        {VisualShape::Enemy, Enemy()},
        {VisualShape::Brute, Scaled(Enemy(), {1.55f, 1.45f, 1.55f})},
        {VisualShape::Boss, Boss()},
        {VisualShape::Gun, Gun()},
        // A disc standing on its edge, facing +z.
        {VisualShape::Coin, Single(MeshId::Cylinder, {0.5f, 0.03f, 0.5f}, {90, 0, 0})},
        {VisualShape::Gem, Single(MeshId::Octahedron, {1, 1, 1})},
        {VisualShape::Particles, {}},
        {VisualShape::Trail, {}},
    };
    return table;
}

}  // namespace

const std::vector<FigurePart>& PartsOf(VisualShape shape) {
    // A shared empty list gives a valid reference to return for a shape the table does not hold.
    static const std::vector<FigurePart> none;
    auto it = Table().find(shape);
    return it == Table().end() ? none : it->second;
}

bool IsFigure(VisualShape s) {
    // These are the four shapes whose parts carry limb roles; a new walking figure has to be added
    // here as well as to the table.
    return s == VisualShape::Hero || s == VisualShape::Enemy || s == VisualShape::Brute || s == VisualShape::Boss;
}

float ShadowRadius(VisualShape s) {
    switch (s) {
        case VisualShape::Hero: return 0.45f;
        case VisualShape::Enemy: return 0.5f;
        // The enemy sizes roughly follow the model scale (0.5 * 1.55 is 0.775, 0.5 * 2.1 is 1.05)
        // but are set by hand, so rescaling a figure does not change its shadow.
        case VisualShape::Brute: return 0.75f;
        case VisualShape::Boss: return 1.1f;
        case VisualShape::Coin:
        case VisualShape::Gem:
        case VisualShape::Gun: return 0.22f;
        case VisualShape::Plane:
        case VisualShape::Particles:
        case VisualShape::Trail: return 0.0f;
        // Solid primitives such as Box and Sphere land here, and so does any new shape without a
        // case of its own.
        default: return 0.6f;
    }
}

}  // namespace eng::render
