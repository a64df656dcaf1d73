#pragma once
// Far figures as pictures of themselves. A crowd of enemy figures a few dozen pixels
// tall costs Mesa's software GL most of a frame in its vertex stage (hundreds of
// vertices a figure, all on one thread); drawn as one camera-facing quad each, with
// a picture taken from the camera's own direction, it costs four. The pictures
// ("looks") live in one atlas: a look is one shape in one pair of colours, in
// kImpostorHeadings headings times kImpostorStrides stride poses. GL-free: the
// renderer bakes and draws, this decides which picture a figure shows.
//
// [SECTION] Shapes drawn as pictures
// [SECTION] Which picture
// [SECTION] The atlas's bookkeeping
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/vector3.h"
#include "platform/render/visual.h"

namespace eng::render {

inline constexpr int kImpostorHeadings = 8;  // 45 degrees apart
inline constexpr int kImpostorStrides = 3;   // legs together, left leg forward, right leg forward
inline constexpr int kImpostorTilePixels = 64;
inline constexpr int kImpostorAtlasTiles = 16;  // per side of the square atlas
// One look takes two rows of the atlas (24 of its 32 tiles).
inline constexpr int kImpostorRowsPerLook = 2;
inline constexpr int kImpostorLooks = kImpostorAtlasTiles / kImpostorRowsPerLook;
// The camera may turn this far (shake, a slow pan) before the pictures are taken again.
inline constexpr float kImpostorRebakeDegrees = 4.0f;

// [SECTION] Shapes drawn as pictures

// Where a shape's picture is centred above its origin, how wide and tall its square
// tile is, and the half width and height of the quad drawn from it (the part of the
// tile the figure can cover seen from any height: the rest would only cost pixels),
// in metres at scale 1. The figure in any heading and stride fits inside.
struct ImpostorFrame {
    float centreY = 0.0f;
    float extent = 0.0f;
    float halfWidth = 0.0f, halfHeight = 0.0f;
};

// The frame of a shape that may be drawn as a picture (the enemy figures); none for
// the others (the hero is one and always near, primitives are cheap already).
std::optional<ImpostorFrame> ImpostorFrameOf(VisualShape shape);

// [SECTION] Which picture

// The heading picture (0..kImpostorHeadings-1) of a figure facing `forward` seen by
// a camera looking along `view`: 0 turned away from the camera, counting clockwise
// seen from above (the way the engine's yaw turns).
int ImpostorHeading(Vector3 forward, Vector3 view);
// The yaw (degrees, about +y) the figure of heading picture `heading` is baked at, for
// a camera whose own yaw is `viewYawDeg`.
float ImpostorBakeYaw(int heading, float viewYawDeg);
// The stride picture of a leg swing (radians, + is the left leg forward) out of a
// swing of `fullSwing` each way: together within the middle half, else the leg that
// is forward.
int ImpostorStride(float legSwing, float fullSwing);
// The leg swing each stride picture is baked with.
float ImpostorStrideSwing(int stride, float fullSwing);
// Tile (column, row) in the atlas of a look's heading and stride; row 0 is the
// atlas's bottom row (texture coordinate v = 0).
std::array<int, 2> ImpostorTile(int look, int heading, int stride);

// [SECTION] The atlas's bookkeeping

// What a look shows: the shape, its two colours and its emission, 8 bits a channel.
struct ImpostorLook {
    VisualShape shape = VisualShape::Enemy;
    uint32_t main = 0, accent = 0;
    uint8_t emission = 0;
    bool operator==(const ImpostorLook&) const = default;
};
ImpostorLook LookOf(VisualShape shape, Color main, Color accent, float emission);

// The looks the atlas holds, all taken for one camera direction and one light. A
// direction turned by more than kImpostorRebakeDegrees or another light starts it
// over (every look is taken again as it is seen).
class ImpostorAtlas {
public:
    // Makes the atlas valid for a camera looking along `view` under light `lightKey`
    // (any value that changes with the light); true when it was started over.
    bool Prepare(Vector3 view, uint64_t lightKey);

    struct Placement {
        std::optional<int> slot;  // none: more looks on screen than the atlas holds
        bool bake = false;        // the slot is new: its pictures must be taken
    };
    // Places one frame's distinct looks (in order): held looks keep their slots, new
    // ones take free slots; when the new ones do not fit, the atlas starts over for
    // this frame's looks. Looks past the atlas's size get no slot.
    std::vector<Placement> Place(const std::vector<ImpostorLook>& looks);

    int size() const { return count_; }
    // Bumped whenever the atlas starts over.
    int generation() const { return generation_; }

private:
    void StartOver();
    std::optional<int> Find(const ImpostorLook& look) const;

    std::array<ImpostorLook, kImpostorLooks> looks_{};
    int count_ = 0;
    Vector3 view_{};
    uint64_t lightKey_ = 0;
    bool valid_ = false;
    int generation_ = 0;
};

}  // namespace eng::render
