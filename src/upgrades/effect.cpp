/*
 * Does the arithmetic of a single effect and produces its display texts. GetValue takes the
 * running value and returns the changed one without storing anything, so a caller chains effects
 * by feeding each result into the next. Both switches over the effect type treat a number outside
 * the enum as an error, whereas an area without a text of its own just yields an empty string.
 */
#include "upgrades/effect.h"

#include "persistence/string_extensions.h"

namespace {

// Gives the number, since a value outside the enum has no name to print.
std::string UnknownType(EffectType t) {
    return "Effect: effect type " + std::to_string(static_cast<int32_t>(t)) + " is not implemented";
}

}  // namespace

float Effect::GetValue(float currentValue) const {
    switch (effectType) {
        case EffectType::IncreaseByAmount: return amount + currentValue;
        case EffectType::DecreaseByAmount: return currentValue - amount;
        case EffectType::IncreaseByPercentage: return currentValue + (amount * currentValue) / 100.0f;
        // The negative divisor carries the sign: 10% off 50 is 50 + 500 / -100 = 45. Equal
        // percentages up and down do not cancel, because each acts on the current value: 100 goes
        // to 110 and then to 99.
        case EffectType::DecreaseByPercentage: return currentValue + (amount * currentValue) / -100.0f;
    }
    // Reached when the enum holds a number that is none of its members, which a cast from an
    // integer can produce.
    throw NotImplementedError(UnknownType(effectType));
}

std::string Effect::GetChangeValueFormatted() const {
    // Stays null for an unknown type, which the check after the switch turns into the exception.
    const char* prefix = nullptr;
    const char* suffix = "";
    switch (effectType) {
        case EffectType::IncreaseByAmount: prefix = "+ "; break;
        case EffectType::DecreaseByAmount: prefix = "- "; break;
        case EffectType::IncreaseByPercentage: prefix = "+ "; suffix = "%"; break;
        case EffectType::DecreaseByPercentage: prefix = "- "; suffix = "%"; break;
    }
    if (!prefix) throw NotImplementedError(UnknownType(effectType));
    return prefix + Vantorel::CommonTools::StringExtensions::ToText(amount) + suffix;
}

// Matches whole values, not single flags: Damage | Luck is 6, equals no case and gives an empty
// text.
std::string Effect::GetEffectAreaTextFormatted(EffectArea effectArea) {
    switch (effectArea) {
        case EffectArea::None: return "";
        case EffectArea::Damage: return "Damage";
        case EffectArea::Luck: return "Luck";
        case EffectArea::Speed: return "Speed";
        case EffectArea::FireSpeed: return "Fire Rate";
        case EffectArea::HPRestore: return "HP Restore";
        case EffectArea::Armor: return "Armor";
        case EffectArea::Shield: return "Shield";
        case EffectArea::ShieldProtectionAtOnce: return "Maximum Shield Protection at once";
        case EffectArea::ShieldRegainDelay: return "Shield Regain Delay";
        case EffectArea::PickupRange: return "Pickup Range";
        case EffectArea::BoostSpeed: return "Boost Speed Amount";
        case EffectArea::BoostSpeedRechargeTime: return "Boost Speed Recharge Time";
        case EffectArea::BoostSpeedTime: return "Boost Speed Total Time";
        case EffectArea::CritDamage: return "Critical Damage";
        case EffectArea::CritChance: return "Critical Damage Chance";
        case EffectArea::HP: return "HP";
        case EffectArea::ShieldRegainFactor: return "Shield Regain Factor";
        case EffectArea::Range: return "Range";
    }
    return "";
}
