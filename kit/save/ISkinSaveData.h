#pragma once
// What the skin system stores. Skins are known by their row index in the skin table.
#include <cstdint>
#include <vector>

namespace kit {

class ISkinSaveData {
  public:
    virtual ~ISkinSaveData() = default;
    /// False when the write failed; the previous file is kept.
    virtual bool Save() = 0;
    /// The live list of unlocked indices, in unlock order.
    virtual const std::vector<int32_t>& GetUnlockSkinIndices() const = 0;
    /// Appends without a duplicate check: the skin system checks first.
    virtual void AddUnlockedSkinIndex(int skinIndex) = 0;
    /// The equipped index of a category (0 trail, 1 sword); -1 and a log line for any other category.
    virtual int GetEquippedSkin(int category) const = 0;
    /// Stores the index as the equipped skin of its own category.
    virtual void SetEquippedSkin(int skinIndex) = 0;
    virtual int64_t GetCoins() const = 0;
    virtual void AddCoins(int64_t value) = 0;
    virtual int GetNumLevelsCompleted() const = 0;
    /// 0 for an index without a count.
    virtual int GetRVWatchCount(int skinIndex) const = 0;
    virtual void SetRVWatchCount(int skinIndex, int count) = 0;
};

}  // namespace kit
