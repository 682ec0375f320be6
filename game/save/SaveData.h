#pragma once
// Everything that survives a restart: level position and counters, currencies, skins, settings, consents,
// tutorials and a few flags. Stored whole as JSON; fields missing from an older file keep their defaults,
// and SaveDataManager::Load repairs what an older layout lacks.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/content/Json.h"
#include "engine/content/Reflection.h"
#include "game/config/GameManagerData.h"

namespace game {

struct Settings {
    bool sfxOn = true;
    bool musicOn = true;
    bool vibration = true;
    int32_t graphicsQuality = 0;
    /// Keys a newer version wrote here that this one does not know; written back unchanged.
    engine::Json m_unknownFields = engine::Json::object();

    template <class Builder>
    static void Reflect(Builder& t) {
        t.Field("sfxOn", &Settings::sfxOn)
            .Field("musicOn", &Settings::musicOn)
            .Field("vibration", &Settings::vibration)
            .Field("graphicsQuality", &Settings::graphicsQuality);
    }
};

enum class RewardType : int32_t { None = -1, Coins = 0, Skin = 1 };

/// What popups and chests hand out. A default reward is zero coins.
struct Reward {
    RewardType type = RewardType::Coins;
    int32_t currencyAmount = 0;
    int32_t skinIndex = -1;

    template <class Builder>
    static void Reflect(Builder& t) {
        t.Field("type", &Reward::type)
            .Field("currencyAmount", &Reward::currencyAmount)
            .Field("skinIndex", &Reward::skinIndex);
    }
};

/// Adds one to a saved counter, stopping at the largest value: a save edited by hand (or one that has
/// simply counted for years) must not wrap to a negative count.
inline void CountUp(int32_t& counter) {
    if (counter < std::numeric_limits<int32_t>::max()) ++counter;
}

struct SaveData {
    /// The layout version new records carry; loaded records are raised only as far as 1.1.
    static constexpr float kCurrentVersion = 1.2f;
    /// Link rewards are one bit each in a 32-bit mask.
    static constexpr int kLinkRewardBits = 32;

    int32_t m_levelIndex = 0;
    int32_t m_numCompletedLevels = 0;
    Settings m_settings;
    bool m_hasSeenPrivacyPolicy = false;
    bool m_hasConsentAnalytics = false;
    bool m_hasConsentAdvertising = false;
    int64_t m_coins = 0;
    int32_t m_receivedLinkRewardsBitMask = 0;
    std::vector<int32_t> m_unlockedSwordSkins;
    int32_t m_equippedSwordSkinIndex = 0;
    std::vector<int32_t> m_unlockedGenericSkins{0};  // the equipped trail skin is unlocked from the start
    int32_t m_equippedTrailSkinIndex = 0;
    bool m_hasSeenReviewPrompt = false;
    int64_t m_keys = 0;
    float m_skinProgress = 0;
    float m_version = kCurrentVersion;
    int32_t m_premiumLevelIndex = -1;
    std::vector<int32_t> m_completedTutorials;
    std::vector<int32_t> m_skinRVWatchCounts;  // sized to the skin table on load
    bool m_tutorialUnlockRandomCoinsAdded = false;
    int32_t m_throwingKnifeAmmo = GameConstants::start_throwing_knife_ammo;
    WeaponType m_equippedWeaponType = WeaponType::Sword;
    int32_t m_levelCount = 0;
    int32_t m_levelLoop = 0;
    int32_t m_gameplayStartCount = 0;
    int32_t m_lastStartedLevelIndex = 0;
    /// Experience earned in the slicing practice; older records without it start at 0.
    int64_t m_practiceExperience = 0;

    // Carried through a load and a save but never used in play, so nothing a newer version or a larger skin
    // table stored is lost by running this one.
    /// Top-level keys this version does not know.
    engine::Json m_unknownFields = engine::Json::object();
    /// Unlocked skin indices the current skin table has no row for (kept out of m_unlockedGenericSkins).
    std::vector<int32_t> m_unknownUnlockedSkins;

    /// Marks link `linkIndex` (taken modulo 32) as rewarded. Negative indices are refused with a log line.
    void SetReceivedLinkReward(int linkIndex);
    /// False for negative indices.
    bool HasReceivedLinkReward(int linkIndex) const;
    /// Appends `index` when it is not negative and not yet completed.
    void CompleteTutorial(int index);

    /// The stored fields, in record order. A template so the save codec can walk the same list with its
    /// own builders (range checks, unknown keys) as the engine's reflection does.
    template <class Builder>
    static void Reflect(Builder& t) {
        t.Field("m_levelIndex", &SaveData::m_levelIndex)
            .Field("m_numCompletedLevels", &SaveData::m_numCompletedLevels)
            .Field("m_settings", &SaveData::m_settings)
            .Field("m_hasSeenPrivacyPolicy", &SaveData::m_hasSeenPrivacyPolicy)
            .Field("m_hasConsentAnalytics", &SaveData::m_hasConsentAnalytics)
            .Field("m_hasConsentAdvertising", &SaveData::m_hasConsentAdvertising)
            .Field("m_coins", &SaveData::m_coins)
            .Field("m_receivedLinkRewardsBitMask", &SaveData::m_receivedLinkRewardsBitMask)
            .Field("m_unlockedSwordSkins", &SaveData::m_unlockedSwordSkins)
            .Field("m_equippedSwordSkinIndex", &SaveData::m_equippedSwordSkinIndex)
            .Field("m_unlockedGenericSkins", &SaveData::m_unlockedGenericSkins)
            .Field("m_equippedTrailSkinIndex", &SaveData::m_equippedTrailSkinIndex)
            .Field("m_hasSeenReviewPrompt", &SaveData::m_hasSeenReviewPrompt)
            .Field("m_keys", &SaveData::m_keys)
            .Field("m_skinProgress", &SaveData::m_skinProgress)
            .Field("m_version", &SaveData::m_version)
            .Field("m_premiumLevelIndex", &SaveData::m_premiumLevelIndex)
            .Field("m_completedTutorials", &SaveData::m_completedTutorials)
            .Field("m_skinRVWatchCounts", &SaveData::m_skinRVWatchCounts)
            .Field("m_tutorialUnlockRandomCoinsAdded", &SaveData::m_tutorialUnlockRandomCoinsAdded)
            .Field("m_throwingKnifeAmmo", &SaveData::m_throwingKnifeAmmo)
            .Field("m_equippedWeaponType", &SaveData::m_equippedWeaponType)
            .Field("m_levelCount", &SaveData::m_levelCount)
            .Field("m_levelLoop", &SaveData::m_levelLoop)
            .Field("m_gameplayStartCount", &SaveData::m_gameplayStartCount)
            .Field("m_lastStartedLevelIndex", &SaveData::m_lastStartedLevelIndex)
            .Field("m_practiceExperience", &SaveData::m_practiceExperience);
    }
};

}  // namespace game
