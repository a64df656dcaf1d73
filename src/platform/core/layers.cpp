/*
 * Maps layer numbers to names and back through one table whose index is the layer number, and
 * builds bit masks from names, so the table order must match the constants in Layer.
 */
#include "platform/core/layers.h"

#include <array>

namespace eng {

namespace {
constexpr std::array<std::string_view, 32> kNames = {
    "Default", "TransparentFX", "Ignore Raycast", "Obstacle", "Water", "UI", "Enemy", "Player",
    "Pickup",  "Projectile",    "Ground",         "Prop",     "",      "",   "",      "",
    "",        "",              "",               "",         "",      "",   "",      "",
    "",        "",              "",               "",         "",      "",   "",      ""};
}

int Layer::NameToLayer(std::string_view name) {
    // Unnamed slots hold "", so an empty name would otherwise match slot 12.
    if (name.empty()) return -1;
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<int>(i);
    return -1;
}

std::string Layer::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    return std::string(kNames[static_cast<size_t>(layer)]);
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t v = 0;
    for (auto n : names) {
        int l = Layer::NameToLayer(n);
        // Unknown names add no bit. {"Enemy", "Player"} gives 64 | 128 = 192.
        if (l >= 0) v |= 1u << l;
    }
    return LayerMask(v);
}

}  // namespace eng
