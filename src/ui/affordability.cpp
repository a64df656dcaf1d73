#include "ui/affordability.h"

#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace affordability {

bool CanPay(int64_t balance, int64_t price) { return price <= 0 || balance >= price; }

Look For(bool payable, eng::Color plate) {
    if (payable) return {kPayable, plate};
    // A third of the plate's brightness and a little see-through: it reads as "not now".
    constexpr float kDim = 0.35f;
    return {kShort, {plate.r * kDim, plate.g * kDim, plate.b * kDim, plate.a * 0.85f}};
}

void Show(eng::Text* price, eng::Image* plate, bool payable, eng::Color plateColor) {
    const Look look = For(payable, plateColor);
    if (price) price->color = look.price;
    if (plate) plate->color = look.plate;
}

}  // namespace affordability
