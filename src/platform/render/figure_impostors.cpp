/*
 * Turns a distant figure's pose into an atlas tile and keeps track of which looks the atlas holds.
 * Facing and leg swing are rounded to a heading and a stride, which together with the look's slot
 * give the tile; the bake helpers go the other way, from picture to pose. Prepare belongs before
 * Place in a frame, because it may empty the atlas and so void slots already handed out.
 */
#include "platform/render/figure_impostors.h"

#include <algorithm>
#include <cmath>

namespace eng::render {

namespace {

constexpr float kDegrees = 180.0f / 3.14159265358979f;

float YawDeg(Vector3 v) { return std::atan2(v.x, v.z) * kDegrees; }

uint32_t Pack(Color c) {
    auto channel = [](float f) { return static_cast<uint32_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

}  // namespace

std::optional<ImpostorFrame> ImpostorFrameOf(VisualShape shape) {
    switch (shape) {
        // About 1.5 m tall, 1.1 m across the arms; the brute and the boss are the same
        // figure scaled (figures.cpp), the boss with horns.
        case VisualShape::Enemy: return ImpostorFrame{0.75f, 2.0f, 0.6f, 0.84f};
        case VisualShape::Brute: return ImpostorFrame{1.08f, 2.9f, 0.93f, 1.22f};
        case VisualShape::Boss: return ImpostorFrame{1.8f, 4.0f, 1.26f, 1.96f};
        default: return std::nullopt;
    }
}

int ImpostorHeading(Vector3 forward, Vector3 view) {
    const float step = 360.0f / static_cast<float>(kImpostorHeadings);
    const int h = static_cast<int>(std::lround((YawDeg(forward) - YawDeg(view)) / step));
    // The remainder keeps the sign of h, so a second wrap is needed: yaws of -90 and 90 give h =
    // -4, which becomes 4, facing the camera.
    return ((h % kImpostorHeadings) + kImpostorHeadings) % kImpostorHeadings;
}

float ImpostorBakeYaw(int heading, float viewYawDeg) {
    return viewYawDeg + static_cast<float>(heading) * 360.0f / static_cast<float>(kImpostorHeadings);
}

int ImpostorStride(float legSwing, float fullSwing) {
    if (std::fabs(legSwing) < 0.5f * fullSwing) return 0;
    return legSwing > 0.0f ? 1 : 2;
}

float ImpostorStrideSwing(int stride, float fullSwing) {
    return stride == 1 ? 0.8f * fullSwing : stride == 2 ? -0.8f * fullSwing : 0.0f;
}

std::array<int, 2> ImpostorTile(int look, int heading, int stride) {
    // Look 2, heading 5, stride 2 gives index 21, so column 5 of row 2 * 2 + 1 = 5.
    const int index = stride * kImpostorHeadings + heading;
    return {index % kImpostorAtlasTiles, look * kImpostorRowsPerLook + index / kImpostorAtlasTiles};
}

ImpostorLook LookOf(VisualShape shape, Color main, Color accent, float emission) {
    ImpostorLook l;
    l.shape = shape;
    l.main = Pack(main);
    l.accent = Pack(accent);
    l.emission = static_cast<uint8_t>(std::lround(std::clamp(emission, 0.0f, 1.0f) * 255.0f));
    return l;
}

bool ImpostorAtlas::Prepare(Vector3 view, uint64_t lightKey) {
    const Vector3 v = view.Normalized();
    const float cosLimit = std::cos(kImpostorRebakeDegrees / kDegrees);
    // Compared with the direction of the last start-over, not the last frame's, so a slow pan adds
    // up until it passes the limit.
    if (valid_ && lightKey == lightKey_ && Vector3::Dot(v, view_) >= cosLimit) return false;
    view_ = v;
    lightKey_ = lightKey;
    valid_ = true;
    StartOver();
    return true;
}

std::optional<int> ImpostorAtlas::Find(const ImpostorLook& look) const {
    for (int i = 0; i < count_; ++i)
        if (looks_[static_cast<size_t>(i)] == look) return i;
    return std::nullopt;
}

// Old entries stay in looks_, but Find reads only the first count_ of them.
void ImpostorAtlas::StartOver() {
    count_ = 0;
    ++generation_;
}

std::vector<ImpostorAtlas::Placement> ImpostorAtlas::Place(const std::vector<ImpostorLook>& looks) {
    // Looks must be distinct, as a repeated new one would count twice. With 5 held and 4 missing,
    // 9 exceeds 8 and all are baked afresh.
    int missing = 0;
    for (const ImpostorLook& l : looks)
        if (!Find(l)) ++missing;
    // Held looks this frame does not show give their slots up only all at once.
    if (count_ + missing > kImpostorLooks) StartOver();
    std::vector<Placement> out;
    out.reserve(looks.size());
    for (const ImpostorLook& l : looks) {
        Placement p;
        if (std::optional<int> held = Find(l)) {
            p.slot = held;
        } else if (count_ < kImpostorLooks) {
            looks_[static_cast<size_t>(count_)] = l;
            p.slot = count_++;
            p.bake = true;
        }
        out.push_back(p);
    }
    return out;
}

}  // namespace eng::render
