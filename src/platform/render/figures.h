#pragma once
// The procedural figures and props: each is a list of primitive parts with a pose
// relative to the figure's origin, a colour slot and, for limbs, the joint they
// swing around. GL-free: the renderer turns parts into instances.
#include <vector>

#include "platform/core/vector3.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/visual.h"

namespace eng::render {

enum class PartColor { Main, Accent, Skin, Dark, White, Gold };
enum class PartRole { Static, Head, ArmLeft, ArmRight, LegLeft, LegRight };

struct FigurePart {
    MeshId mesh;
    Vector3 position;  // centre of the part
    Vector3 scale;
    Vector3 euler;     // degrees
    PartColor color;
    PartRole role = PartRole::Static;
    Vector3 joint{};   // limbs swing around this point
    bool detail = false;  // left out when the figure is small on screen (eyes, belts)
};

// The parts of a shape (a single Main-coloured part for primitives; none for the
// effect shapes Particles and Trail).
const std::vector<FigurePart>& PartsOf(VisualShape shape);
// Whether a shape is a figure that walks (limbs and bob).
bool IsFigure(VisualShape shape);
// Radius of the blob shadow of a shape at scale 1, in metres.
float ShadowRadius(VisualShape shape);

}  // namespace eng::render
