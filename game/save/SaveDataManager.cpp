#include "game/save/SaveDataManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"
#include "game/GameManager.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"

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

void SaveDataManager::Create() {
    m_folderPath = engine::DataFolder::Path();
    m_filePath = m_folderPath / (std::string(engine::kProductName) + ".dat");
    ResetSaveData();
}

void SaveDataManager::Load(bool& isNewInstall) {
    isNewInstall = false;
    std::error_code ec;
    if (!std::filesystem::exists(m_filePath, ec)) {
        isNewInstall = true;
        ResetSaveData();
        Repair();
        return;
    }
    auto text = engine::ReadFile(m_filePath);
    engine::Json j = text ? engine::Json::parse(*text, nullptr, false) : engine::Json();
    SaveData loaded;
    engine::LoadContext ctx(m_filePath.string());
    bool ok = j.is_object() && engine::FieldCodec<SaveData>::Read(j, loaded, ctx);
    if (!ok) {
        // Keep the unreadable file for inspection instead of overwriting it with the next save.
        auto aside = m_filePath;
        aside += ".corrupt-" + std::to_string(engine::Time::UtcNowSeconds());
        std::filesystem::rename(m_filePath, aside, ec);
        engine::LogError("Save file {0} could not be read; moved aside to {1}", m_filePath.string(), aside.string());
        ResetSaveData();
    } else {
        m_saveData = std::move(loaded);
    }
    Repair();
}

void SaveDataManager::Repair() {
    SaveData& d = m_saveData;
    if (m_skinCount > 0) {
        auto valid = [&](int i) { return i >= 0 && i < m_skinCount; };
        std::erase_if(d.m_unlockedGenericSkins, [&](int i) { return !valid(i); });
        if (!valid(d.m_equippedSwordSkinIndex)) d.m_equippedSwordSkinIndex = 0;
        if (!valid(d.m_equippedTrailSkinIndex)) d.m_equippedTrailSkinIndex = 0;
        if (static_cast<int>(d.m_skinRVWatchCounts.size()) < m_skinCount) d.m_skinRVWatchCounts.resize(m_skinCount, 0);
    }
    if (std::find(d.m_unlockedGenericSkins.begin(), d.m_unlockedGenericSkins.end(), d.m_equippedTrailSkinIndex) ==
        d.m_unlockedGenericSkins.end())
        d.m_unlockedGenericSkins.push_back(d.m_equippedTrailSkinIndex);
    d.m_keys = std::clamp<int64_t>(d.m_keys, 0, GameManager::Data().m_numKeysForChestRoom);
}

bool SaveDataManager::Save() {
    engine::Json j;
    engine::FieldCodec<SaveData>::Write(m_saveData, j);
    return engine::WriteFileAtomic(m_filePath, j.dump(1));
}

void SaveDataManager::AddKeys(int64_t value, float delay) {
    m_saveData.m_keys = std::clamp<int64_t>(m_saveData.m_keys + value, 0, GameManager::Data().m_numKeysForChestRoom);
    auto e = std::make_unique<kit::Event_CurrencyAdded>();
    e->currencyType = kit::CurrencyType::Key;
    e->data = {m_saveData.m_keys, value, delay};
    kit::EventManager::QueueEvent(std::move(e));
}

void SaveDataManager::AddCoins(int64_t value, float delay) {
    m_saveData.m_coins += value;
    auto e = std::make_unique<kit::Event_CurrencyAdded>();
    e->currencyType = kit::CurrencyType::Coin;
    e->data = {m_saveData.m_coins, value, delay};
    kit::EventManager::QueueEvent(std::move(e));
}

}  // namespace game
