#pragma once
// Everything that survives a restart: level position and counters, currencies, skins, settings, consents,
// tutorials and a few flags. Stored whole as JSON; fields missing from an older file keep their defaults.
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

struct SaveData {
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
    std::vector<int32_t> m_unlockedGenericSkins{0};
    int32_t m_equippedTrailSkinIndex = 0;
    bool m_hasSeenReviewPrompt = false;
    int64_t m_keys = 0;
    float m_skinProgress = 0;
    float m_version = 1.2f;
    int32_t m_premiumLevelIndex = -1;
    std::vector<int32_t> m_completedTutorials;
    std::vector<int32_t> m_skinRVWatchCounts;
    bool m_tutorialUnlockRandomCoinsAdded = false;
    int32_t m_throwingKnifeAmmo = GameConstants::start_throwing_knife_ammo;
    WeaponType m_equippedWeaponType = WeaponType::Sword;
    int32_t m_levelCount = 0;
    int32_t m_levelLoop = 0;
    int32_t m_gameplayStartCount = 0;
    int32_t m_lastStartedLevelIndex = 0;

    void CompleteTutorial(int index) {
        for (int done : m_completedTutorials)
            if (done == index) return;
        m_completedTutorials.push_back(index);
    }

    static void Reflect(engine::TypeBuilder<SaveData>& t);
};

}  // namespace game
