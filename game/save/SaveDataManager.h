#pragma once
// Holds the save record for the whole run and writes it to "<data folder>/Sliceway.dat".
#include <filesystem>
#include <string>

#include "game/save/SaveData.h"

namespace game {

class SaveDataManager {
public:
    SaveData& Data() { return m_saveData; }
    const SaveData& Data() const { return m_saveData; }

    /// Fixes the paths and starts from a new record.
    void Create();
    void ResetSaveData() { m_saveData = SaveData{}; }
    /// Reads the file. A missing file is a new install. A file that cannot be read is moved aside
    /// (".corrupt-<UTC time>") and logged, then a new record is used, so the next save cannot destroy it.
    void Load(bool& isNewInstall);
    /// Writes atomically; false (and a log line) when the write failed, leaving the previous file intact.
    bool Save();
    /// Keys are kept within 0 and the chest-room key count.
    void AddKeys(int64_t value, float delay);
    void AddCoins(int64_t value, float delay);

    const std::filesystem::path& FilePath() const { return m_filePath; }
    /// Skins known to the game; indices from the file outside it are repaired.
    int m_skinCount = 0;

private:
    void Repair();
    SaveData m_saveData;
    std::filesystem::path m_folderPath;
    std::filesystem::path m_filePath;
};

}  // namespace game
