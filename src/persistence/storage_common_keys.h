#pragma once
// The fixed keys of stored progress. Each member's value indexes the key table; the
// key texts are exact and case-sensitive, prefix included. 13 and 32 are unassigned.
#include <cstdint>
#include <optional>
#include <string_view>

enum class StorageCommonKeyType : int32_t {
    InitializationKey = 0,
    Name = 1,
    Score = 2,
    Currency = 3,
    FollowedInstagram = 4,
    DailyRewards = 5,
    GameRated = 6,
    Shop = 7,
    Equipped = 8,
    SoundSFXSettings = 9,
    SoundMusicSettings = 10,
    LevelNumber = 11,
    Levels = 12,
    SavedGame = 14,
    SavedCurrentWave = 15,
    SavedUpgrades = 16,
    SavedWeapons = 17,
    SavedEquippedWeapons = 18,
    SavedRemainTime = 19,
    SavedLevelProgress = 20,
    SavedCurrentCoins = 21,
    SavedHP = 22,
    SavedShield = 23,
    IAPDailyRewardTime = 24,
    WheelOfFortuneDailyLastRewardDate = 25,
    FreeRevive = 26,
    RewardAd = 27,
    CharacterUpgrade = 28,
    EndlessMode = 29,
    BackpackStartCoin = 30,
    WheelOfFortunePurchased = 31,
};

class StorageCommonKeys {
public:
    static constexpr std::string_view InitializationKey = "First";
    static constexpr std::string_view NameKey = "CK_PN";
    static constexpr std::string_view ScoreKey = "CK_SC";
    static constexpr std::string_view CurrencyKey = "CK_CK";
    static constexpr std::string_view FollowedInstagramKey = "CK_FI";
    static constexpr std::string_view DailyRewardsKey = "CK_DR";
    static constexpr std::string_view GameRatedKey = "CK_GR";
    static constexpr std::string_view ShopKey = "CK_SD";
    static constexpr std::string_view EquippedKey = "CK_EQ";
    static constexpr std::string_view SoundSFXSettingsKey = "CK_SS";
    static constexpr std::string_view SoundMusicSettingsKey = "CK_SM";
    static constexpr std::string_view LevelNumberKey = "CK_LN";
    static constexpr std::string_view LevelsKey = "CK_LV";
    static constexpr std::string_view SaveKey = "PS_SK";
    static constexpr std::string_view CurrentWaveKey = "PS_CW";
    static constexpr std::string_view UpgradesKey = "PS_PU";
    static constexpr std::string_view WeaponKey = "PS_WP";
    static constexpr std::string_view EquippedWeaponKey = "PS_EW";
    static constexpr std::string_view RemainTimeKey = "PS_RT";
    static constexpr std::string_view LevelProgressKey = "PS_LP";
    static constexpr std::string_view CurrentCoinKey = "PS_CC";
    static constexpr std::string_view HPKey = "PS_HP";
    static constexpr std::string_view ShieldKey = "PS_SS";
    static constexpr std::string_view IAPDailyRewardTimeKey = "PS_IT";
    static constexpr std::string_view WheelOfFortuneDailyLastRewardDateKey = "PS_WD";
    static constexpr std::string_view FreeReviveKey = "PS_FR";
    static constexpr std::string_view RewardAdKey = "CK_RA";
    static constexpr std::string_view CharacterUpgradeKey = "CK_CU";
    static constexpr std::string_view EndlessModeKey = "PS_EM";
    static constexpr std::string_view BackpackStartCoinKey = "PS_BC";
    static constexpr std::string_view WheelOfFortunePurchasedKey = "PS_FP";

    // The key text of a member. A value outside the table throws
    // std::invalid_argument "Unknown storage key".
    static std::string_view GetStorageKey(StorageCommonKeyType keyType);

    // The member of a member name ("Currency"), for the data files; nullopt if none.
    static std::optional<StorageCommonKeyType> FromName(std::string_view memberName);
    // The member name of a member ("Currency"); throws like GetStorageKey.
    static std::string_view MemberName(StorageCommonKeyType keyType);
};
