#pragma once
// Everything that survives a restart: level position and counters, currencies, skins, settings, consents,
// tutorials and a few flags. Stored whole as JSON; fields missing from an older file keep their defaults,
// and SaveDataManager::Load repairs what an older layout lacks.
#include <cstdint>
#include <vector>

#include "engine/content/Reflection.h"
#include "game/config/GameManagerData.h"

namespace game {

struct Settings {
    bool sfxOn = true;
    bool musicOn = true;
    bool vibration = true;
    int32_t graphicsQuality = 0;
    static void Reflect(engine::TypeBuilder<Settings>& t) {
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
};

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

    /// Marks link `linkIndex` (taken modulo 32) as rewarded. Negative indices are refused with a log line.
    void SetReceivedLinkReward(int linkIndex);
    /// False for negative indices.
    bool HasReceivedLinkReward(int linkIndex) const;
    /// Appends `index` when it is not negative and not yet completed.
    void CompleteTutorial(int index);

    static void Reflect(engine::TypeBuilder<SaveData>& t);
};

}  // namespace game
