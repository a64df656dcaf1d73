#pragma once
// The 32 numbered object layers and layer masks. Layer numbers are stored in
// objects; the engine names only its built-in layers. A game declares its own
// layers (their numbers and names) and sets the collision matrix between them on
// the physics world.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace eng {

namespace Layer {
inline constexpr int Default = 0;
inline constexpr int TransparentFX = 1;
// Left out of LayerMask::DefaultRaycastLayers.
inline constexpr int IgnoreRaycast = 2;
inline constexpr int Water = 4;
inline constexpr int UI = 5;
inline constexpr int Count = 32;
}  // namespace Layer

struct LayerMask {
    uint32_t value = 0xFFFFFFFFu;
    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t v) : value(v) {}
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Nothing() { return LayerMask(0u); }
    // Every layer but "Ignore Raycast".
    static constexpr LayerMask DefaultRaycastLayers() { return LayerMask(~(1u << Layer::IgnoreRaycast)); }
    static constexpr LayerMask Of(int layer) { return LayerMask(1u << layer); }
};

// The names of a game's layers, for data files and logs: the engine's built-in
// layers plus the ones the game declares. Built as a constant: a declared layer
// outside 0..31, or one that takes a number already named, fails the build.
class LayerNames {
public:
    struct Named {
        int layer;
        std::string_view name;
    };

    constexpr LayerNames(std::initializer_list<Named> declared) {
        names_[Layer::Default] = "Default";
        names_[Layer::TransparentFX] = "TransparentFX";
        names_[Layer::IgnoreRaycast] = "Ignore Raycast";
        names_[Layer::Water] = "Water";
        names_[Layer::UI] = "UI";
        for (const Named& n : declared) {
            if (n.layer < 0 || n.layer >= Layer::Count) throw std::out_of_range("a layer number is outside 0..31");
            if (!names_[static_cast<size_t>(n.layer)].empty()) throw std::invalid_argument("a layer is named twice");
            if (n.name.empty()) throw std::invalid_argument("a layer name is empty");
            names_[static_cast<size_t>(n.layer)] = n.name;
        }
    }

    // The layer named `name` (exact text); -1 for an unknown or empty name.
    constexpr int Find(std::string_view name) const {
        if (name.empty()) return -1;
        for (size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == name) return static_cast<int>(i);
        return -1;
    }
    // "" for an unnamed layer or a number outside 0..31.
    constexpr std::string_view Name(int layer) const {
        return layer < 0 || layer >= Layer::Count ? std::string_view() : names_[static_cast<size_t>(layer)];
    }
    // The layers of the names given; unknown names add nothing.
    constexpr LayerMask Mask(std::initializer_list<std::string_view> names) const {
        uint32_t v = 0;
        for (std::string_view n : names)
            if (int l = Find(n); l >= 0) v |= 1u << l;
        return LayerMask(v);
    }

private:
    std::array<std::string_view, Layer::Count> names_{};
};

}  // namespace eng
