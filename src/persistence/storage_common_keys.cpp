/*
 * Translates between the enum members, their names in the data file and the key texts in the
 * store, all through one constant table. A member's number is its row index, so the lookup by
 * member is a checked array access and the lookup by name is a scan that turns the index back into
 * a member. The order of the rows therefore has to follow the enum's numbers.
 */
#include "persistence/storage_common_keys.h"

#include <array>
#include <stdexcept>

namespace {

// Both views point at string literals, so what the lookups hand out stays valid for the whole run.
struct Row {
    std::string_view member;
    std::string_view key;
};

// Indexed by the member's value; empty rows are the unassigned values.
constexpr std::array<Row, 32> kTable = {{
    {"InitializationKey", StorageCommonKeys::InitializationKey},
    {"Name", StorageCommonKeys::NameKey},
    {"Score", StorageCommonKeys::ScoreKey},
    {"Currency", StorageCommonKeys::CurrencyKey},
    {"FollowedInstagram", StorageCommonKeys::FollowedInstagramKey},
    {"DailyRewards", StorageCommonKeys::DailyRewardsKey},
    {"GameRated", StorageCommonKeys::GameRatedKey},
    {"Shop", StorageCommonKeys::ShopKey},
    {"Equipped", StorageCommonKeys::EquippedKey},
    {"SoundSFXSettings", StorageCommonKeys::SoundSFXSettingsKey},
    {"SoundMusicSettings", StorageCommonKeys::SoundMusicSettingsKey},
    {"LevelNumber", StorageCommonKeys::LevelNumberKey},
    {"Levels", StorageCommonKeys::LevelsKey},
    {"", ""},
    {"SavedGame", StorageCommonKeys::SaveKey},
    {"SavedCurrentWave", StorageCommonKeys::CurrentWaveKey},
    {"SavedUpgrades", StorageCommonKeys::UpgradesKey},
    {"SavedWeapons", StorageCommonKeys::WeaponKey},
    {"SavedEquippedWeapons", StorageCommonKeys::EquippedWeaponKey},
    {"SavedRemainTime", StorageCommonKeys::RemainTimeKey},
    {"SavedLevelProgress", StorageCommonKeys::LevelProgressKey},
    {"SavedCurrentCoins", StorageCommonKeys::CurrentCoinKey},
    {"SavedHP", StorageCommonKeys::HPKey},
    {"SavedShield", StorageCommonKeys::ShieldKey},
    {"IAPDailyRewardTime", StorageCommonKeys::IAPDailyRewardTimeKey},
    {"WheelOfFortuneDailyLastRewardDate", StorageCommonKeys::WheelOfFortuneDailyLastRewardDateKey},
    {"FreeRevive", StorageCommonKeys::FreeReviveKey},
    {"RewardAd", StorageCommonKeys::RewardAdKey},
    {"CharacterUpgrade", StorageCommonKeys::CharacterUpgradeKey},
    {"EndlessMode", StorageCommonKeys::EndlessModeKey},
    {"BackpackStartCoin", StorageCommonKeys::BackpackStartCoinKey},
    {"WheelOfFortunePurchased", StorageCommonKeys::WheelOfFortunePurchasedKey},
}};

const Row& RowOf(StorageCommonKeyType keyType) {
    auto i = static_cast<int32_t>(keyType);
    // The range tests come before the table access, which would otherwise read outside the array.
    // Value 32 fails the upper bound, 13 is in range but has an empty key, and both throw; 22
    // passes and gives the row with "PS_HP".
    if (i < 0 || i >= static_cast<int32_t>(kTable.size()) || kTable[static_cast<size_t>(i)].key.empty())
        throw std::invalid_argument("Unknown storage key");
    return kTable[static_cast<size_t>(i)];
}

}  // namespace

std::string_view StorageCommonKeys::GetStorageKey(StorageCommonKeyType keyType) { return RowOf(keyType).key; }
std::string_view StorageCommonKeys::MemberName(StorageCommonKeyType keyType) { return RowOf(keyType).member; }

std::optional<StorageCommonKeyType> StorageCommonKeys::FromName(std::string_view memberName) {
    // The name must match exactly, case included. "Currency" matches row 3 and returns the member
    // with value 3, whose key is "CK_CK". Empty names are skipped because an empty memberName
    // would otherwise match unassigned row 13.
    for (size_t i = 0; i < kTable.size(); ++i)
        if (!kTable[i].member.empty() && kTable[i].member == memberName)
            return static_cast<StorageCommonKeyType>(static_cast<int32_t>(i));
    return std::nullopt;
}
