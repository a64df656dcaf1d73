#pragma once
// How a price reads at a glance, the same in every shop: a price the player can pay
// is bright on its full-colour plate; one he cannot is red and dimmed, its plate
// darkened. Prices paid by watching an ad count as payable.
#include <cstdint>

#include "platform/ui/color.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace affordability {

inline constexpr eng::Color kPayable{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr eng::Color kShort{1.0f, 0.36f, 0.34f, 0.8f};

struct Look {
    eng::Color price;  // the price's text
    eng::Color plate;  // the button or plate behind it
};

// A balance covers a price when it holds at least as much (a free item always).
bool CanPay(int64_t balance, int64_t price);
// The look of a price on a plate of colour `plate`.
Look For(bool payable, eng::Color plate);
// Colours the price text and its plate (either may be null).
void Show(eng::Text* price, eng::Image* plate, bool payable, eng::Color plateColor);

}  // namespace affordability
