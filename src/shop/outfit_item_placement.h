#pragma once
// The body slots an outfit item covers, as bit flags. A whole-body skin covers all
// three slots. No member has the value 1.
#include <cstdint>

enum class OutfitItemPlacement : int32_t {
    Nothing = 0,
    Hat = 2,
    Shirt = 4,
    Pants = 8,
    Everything = 14,
};

constexpr int32_t Bits(OutfitItemPlacement p) { return static_cast<int32_t>(p); }
// Whether two placements share a slot. For the members (single slots and the whole
// body) this is the same as one containing the other.
constexpr bool Overlaps(OutfitItemPlacement a, OutfitItemPlacement b) { return (Bits(a) & Bits(b)) != 0; }
// Whether every slot of `inner` is among `slots`.
constexpr bool Inside(OutfitItemPlacement inner, int32_t slots) { return (Bits(inner) & ~slots) == 0; }
