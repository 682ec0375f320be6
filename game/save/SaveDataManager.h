#pragma once
// Holds the save record for the whole run and writes it to "<data folder>/Sliceway.dat". Answers the narrow
// interfaces the skin system, the consent window and the audio/haptics/currency displays use.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/save/SaveData.h"
#include "kit/events/Events.h"
#include "kit/save/IPrivacyPolicySaveData.h"
#include "kit/save/ISettings.h"
#include "kit/save/ISkinSaveData.h"

namespace game {

/// The part of the skin system that a skin reward goes through, so unlock events and analytics happen.
class ISkinUnlocker {
  public:
    virtual ~ISkinUnlocker() = default;
    virtual void UnlockSkin(int skinIndex, const std::string& unlockSource) = 0;
    virtual bool EquipSkin(int skinIndex) = 0;
};

class SaveDataManager : public kit::ISkinSaveData, public kit::IPrivacyPolicySaveData, public kit::ISettings {
  public:
    /// Rows assumed until the skin table is handed over: row 0 is a trail, the others swords.
    static constexpr int kDefaultSkinCount = 24;

    SaveData& Data() { return m_saveData; }
    const SaveData& Data() const { return m_saveData; }
    const std::filesystem::path& FilePath() const { return m_filePath; }
    const std::filesystem::path& FolderPath() const { return m_folderPath; }

    /// The category (0 trail, 1 sword) of every skin-table row, in row order. Call before Load; without it
    /// the default table above is used.
    void SetSkinTable(std::vector<int32_t> categories);
    int SkinCount() const { return static_cast<int>(m_skinCategories.size()); }
    /// The row's category, or -1 outside the table.
    int SkinCategory(int skinIndex) const;
    /// Skin rewards go through the skin system once it exists; without one they are applied directly.
    void SetSkinUnlocker(ISkinUnlocker* unlocker) { m_skinUnlocker = unlocker; }

    /// Fixes the paths (data folder, product name + ".dat") and starts from a new record.
    void Create();
    void ResetSaveData();
    /// Reads the file and repairs what an older layout lacks. A missing file is a new install. A file that
    /// cannot be parsed is moved aside (".corrupt-<UTC time>") and logged, then a new record is used and it
    /// counts as a new install. A file with some unreadable or out-of-range fields keeps the rest (the others
    /// clamped or defaulted, see SaveRecord.h); a copy is kept aside. Unlocked skins past the skin table are
    /// kept for the file but hidden from play. Removes temporaries that an interrupted save left behind.
    void Load(bool& isNewInstall);
    /// Writes atomically; false (and a log line) when the write failed, leaving the previous file intact.
    bool Save() override;
    /// Whether the latest Save of any manager in this process failed: the record in memory is then newer
    /// than the file. Main thread only.
    static bool LastSaveFailed() { return s_lastSaveFailed; }
    /// Forgets a failure (tests, a new run in the same process).
    static void ClearSaveFailure() { s_lastSaveFailed = false; }

    /// Equips the first sword skin of the table (-1 when there is none) and unlocks it.
    void SetEquippedSwordSkinToFirst();
    /// No lower bound: callers check the balance first. Announces the change; does not save.
    void AddCoins(int64_t value, float delay);
    void AddCoins(int64_t value) override { AddCoins(value, 0); }
    /// Keys stay within 0 and the chest-room key count; the event reports the requested `value`.
    void AddKeys(int64_t value, float delay);
    void SendCurrencyAddedEvent(kit::CurrencyType type, int64_t newAmount, int64_t amountAdded, float delay);

    /// A skin reward for one locked skin picked at random, or nothing when every skin is unlocked.
    std::optional<Reward> GetRandomReward() const;
    /// Half the time the random skin (when there is one), otherwise one of the floating reward coin values.
    Reward GetRandomRewardOrCoins() const;
    /// False for None and for a skin that is unlocked or outside the table.
    bool CanGiveReward(const Reward& reward) const;
    /// Coins are added with `coinDelay`; a skin is unlocked and equipped. Does not save.
    void GiveReward(const Reward& reward, const std::string& unlockSource, float coinDelay);

    /// Appends every table index not yet unlocked, in index order.
    void UnlockAllSkins();
    /// Debug: every skin, every active tutorial, review prompt seen, 1000 completed levels. Caller saves.
    void UnlockAll();

    // ISkinSaveData
    const std::vector<int32_t>& GetUnlockSkinIndices() const override {
        return m_saveData.m_unlockedGenericSkins;
    }
    void AddUnlockedSkinIndex(int skinIndex) override {
        m_saveData.m_unlockedGenericSkins.push_back(skinIndex);
    }
    int GetEquippedSkin(int category) const override;
    void SetEquippedSkin(int skinIndex) override;
    int64_t GetCoins() const override { return m_saveData.m_coins; }
    int GetNumLevelsCompleted() const override { return m_saveData.m_numCompletedLevels; }
    int GetRVWatchCount(int skinIndex) const override;
    void SetRVWatchCount(int skinIndex, int count) override;

    // IPrivacyPolicySaveData
    bool HasUserConsentAdvertising() const override { return m_saveData.m_hasConsentAdvertising; }
    bool HasUserConsentAnalytics() const override { return m_saveData.m_hasConsentAnalytics; }
    void SetHasUserConsentAdvertising(bool value) override { m_saveData.m_hasConsentAdvertising = value; }
    void SetHasUserConsentAnalytics(bool value) override { m_saveData.m_hasConsentAnalytics = value; }
    bool HasSeenPrivacyPolicy() const override { return m_saveData.m_hasSeenPrivacyPolicy; }
    void SetHasSeenPrivacyPolicy(bool value) override { m_saveData.m_hasSeenPrivacyPolicy = value; }

    // ISettings
    bool IsSfxOn() const override { return m_saveData.m_settings.sfxOn; }
    bool IsMusicOn() const override { return m_saveData.m_settings.musicOn; }
    bool IsVibrationOn() const override { return m_saveData.m_settings.vibration; }

  private:
    void Repair();
    bool IsUnlocked(int skinIndex) const;
    int FirstSkinOfCategory(int category) const;

    SaveData m_saveData;
    std::vector<int32_t> m_skinCategories = DefaultSkinTable();
    ISkinUnlocker* m_skinUnlocker = nullptr;
    std::filesystem::path m_folderPath;
    std::filesystem::path m_filePath;

    static std::vector<int32_t> DefaultSkinTable();
    static bool s_lastSaveFailed;
};

}  // namespace game
