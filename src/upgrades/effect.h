#pragma once
// One change of an upgradable value: its area, how it changes and by how much.
#include <stdexcept>
#include <string>

#include "upgrades/effect_area.h"
#include "upgrades/effect_type.h"

// An effect type outside the four members reached arithmetic or display.
class NotImplementedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Effect {
    EffectArea effectArea = EffectArea::None;
    EffectType effectType = EffectType::IncreaseByAmount;
    // Units of the value for the amount types, percent for the percentage types;
    // given as a positive number (the type carries the sign).
    float amount = 0.0f;

    // The value after this effect, in float arithmetic, never clamped. Percentages act
    // on `currentValue` (product first, then the division). Throws NotImplementedError
    // for an unknown type.
    float GetValue(float currentValue) const;
    // "+ 5", "- 3", "+ 12.5%", "- 10%": the amount in the stored-float text form.
    // Throws NotImplementedError for an unknown type.
    std::string GetChangeValueFormatted() const;
    // The display text of one area; empty for None, combinations and non-members.
    static std::string GetEffectAreaTextFormatted(EffectArea effectArea);
};
