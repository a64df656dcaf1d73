/*
 * Turns the advertising enumerations into text. Each overload hands its own name table to NameOf,
 * which uses the enumerator's value as the index.
 */
#include "services/ad_types.h"

namespace {
template <class E, size_t N>
std::string NameOf(E v, const char* const (&names)[N]) {
    // Table order must follow the enumerator values, starting at 0. N is the table's length:
    // RewardAdType 4 gives PurchaseLevel, while 7 or -1 fails the range test and gives the number
    // as text.
    auto i = static_cast<int32_t>(v);
    return i >= 0 && static_cast<size_t>(i) < N ? std::string(names[i]) : std::to_string(i);
}
}  // namespace

std::string ToString(OSType v) {
    static const char* const names[] = {"Unknown", "IOS", "Android"};
    return NameOf(v, names);
}

std::string ToString(AdType v) {
    static const char* const names[] = {"Interstitial", "Rewarded"};
    return NameOf(v, names);
}

std::string ToString(AdOccasion v) {
    static const char* const names[] = {"InterstitialOnDeath", "InterstitialBetweenWaves", "Rewarded"};
    return NameOf(v, names);
}

std::string ToString(RewardAdType v) {
    static const char* const names[] = {"None",          "Regular",       "PurchaseGems",        "PurchaseSpins",
                                        "PurchaseLevel", "GunShopRewardsCoin", "GunShopRewardsHealth"};
    return NameOf(v, names);
}
