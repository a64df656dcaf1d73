#pragma once
// The 32 object layers and layer masks. Layer numbers are stored in objects;
// names are for lookups and logs.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

namespace Layer {
inline constexpr int Default = 0;
inline constexpr int TransparentFX = 1;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int Obstacle = 3;
inline constexpr int Water = 4;
inline constexpr int UI = 5;
inline constexpr int Enemy = 6;
inline constexpr int Player = 7;
inline constexpr int Pickup = 8;
inline constexpr int Projectile = 9;
inline constexpr int Ground = 10;
inline constexpr int Prop = 11;
inline constexpr int Count = 32;

// -1 for an unknown name.
int NameToLayer(std::string_view name);
// "" for an unnamed layer.
std::string LayerToName(int layer);
}  // namespace Layer

struct LayerMask {
    uint32_t value = 0xFFFFFFFFu;
    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t v) : value(v) {}
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Nothing() { return LayerMask(0u); }
    // Every layer but "Ignore Raycast".
    static constexpr LayerMask DefaultRaycastLayers() { return LayerMask(~(1u << Layer::IgnoreRaycast)); }
    static constexpr LayerMask Of(int layer) { return LayerMask(1u << layer); }
};

}  // namespace eng
