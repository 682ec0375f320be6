#include "game/save/SaveData.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace game {

void SaveData::Reflect(engine::TypeBuilder<SaveData>& t) {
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
        .Field("m_lastStartedLevelIndex", &SaveData::m_lastStartedLevelIndex);
}

void SaveData::SetReceivedLinkReward(int linkIndex) {
    if (linkIndex < 0) {
        engine::LogError("Invalid link reward index: {0}", linkIndex);
        return;
    }
    uint32_t mask = static_cast<uint32_t>(m_receivedLinkRewardsBitMask);
    mask |= 1u << (linkIndex % kLinkRewardBits);
    m_receivedLinkRewardsBitMask = static_cast<int32_t>(mask);
}

bool SaveData::HasReceivedLinkReward(int linkIndex) const {
    if (linkIndex < 0) return false;
    return (static_cast<uint32_t>(m_receivedLinkRewardsBitMask) >> (linkIndex % kLinkRewardBits)) & 1u;
}

void SaveData::CompleteTutorial(int index) {
    if (index < 0) return;
    if (std::find(m_completedTutorials.begin(), m_completedTutorials.end(), index) !=
        m_completedTutorials.end())
        return;
    m_completedTutorials.push_back(index);
}

}  // namespace game
