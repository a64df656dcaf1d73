#pragma once
// The enumerations of the advertising layer, 32-bit as stored and compared.
#include <cstdint>
#include <string>

enum class OSType : int32_t { Unknown = 0, IOS = 1, Android = 2 };

enum class AdType : int32_t { Interstitial = 0, Rewarded = 1 };

// The occasion by which callers look an ad entry up.
enum class AdOccasion : int32_t { InterstitialOnDeath = 0, InterstitialBetweenWaves = 1, Rewarded = 2 };

// The purpose of a rewarded showing; it travels with both events of the entry so
// that each listener can tell its own showing from the others.
enum class RewardAdType : int32_t {
    None = 0,
    Regular = 1,
    PurchaseGems = 2,
    PurchaseSpins = 3,
    PurchaseLevel = 4,
    GunShopRewardsCoin = 5,
    GunShopRewardsHealth = 6,
};

// Member names ("Android", "Rewarded", ...); a value outside the enumeration gives its number.
std::string ToString(OSType v);
std::string ToString(AdType v);
std::string ToString(AdOccasion v);
std::string ToString(RewardAdType v);
