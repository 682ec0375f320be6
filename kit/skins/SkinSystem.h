#pragma once
// The one place that unlocks skins, charges coins for them, counts rewarded videos towards them and equips
// them. Keeps no state beyond references: everything is stored through ISkinSaveData, which saves.
// Unlock and equip events are queued on the event bus. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "kit/save/ISettings.h"
#include "kit/save/ISkinSaveData.h"
#include "kit/skins/SkinData.h"

namespace kit {

class SkinSystem : public engine::Component {
  public:
    static constexpr int kCategoryTrail = 0;
    static constexpr int kCategorySword = 1;

    engine::AssetRef<SkinTable> m_skinTable{SkinTable::kDefaultId};
    /// Added to a requirement wherever it is shown as a level number.
    int32_t m_requiredLevelOffset = 0;
    bool m_isSkinUIActive = false;
    int32_t m_selectedSkinIndex = 0;

    static void Reflect(engine::TypeBuilder<SkinSystem>& t) {
        t.Field("m_skinTable", &SkinSystem::m_skinTable)
            .Field("m_requiredLevelOffset", &SkinSystem::m_requiredLevelOffset);
    }

    static SkinSystem* Instance();
    /// Makes this the instance. Both must outlive it.
    void Create(ISkinSaveData* saveData, ISettings* settings);
    /// Forgets both before their owner goes away; the system then refuses everything.
    void Detach() {
        m_saveData = nullptr;
        m_settings = nullptr;
    }
    /// A table given in code (tests); otherwise the m_skinTable asset.
    void SetTable(std::shared_ptr<const SkinTable> table) { m_table = std::move(table); }
    const SkinTable& Table() const;
    ISkinSaveData* SaveData() const { return m_saveData; }
    ISettings* Settings() const { return m_settings; }

    int Count() const { return Table().Count(); }
    /// The row, or null outside the table.
    const SkinData* GetSkinData(int skinIndex) const;
    bool HasUnlockedSkin(int skinIndex) const;
    /// Nothing outside the table or when already unlocked; otherwise unlocks, saves and announces.
    void UnlockSkin(int skinIndex, const std::string& unlockSource);
    bool CanBuySkinWithCoins(int skinIndex) const;
    /// Charges the price and unlocks; false (nothing changed) when it cannot be bought.
    bool BuySkin(int skinIndex, const std::string& unlockSource);
    /// False for a locked or unknown skin. Saves only when the equipped skin changes; announces always.
    bool EquipSkin(int skinIndex);
    /// The equipped skin of a category, -1 when there is none.
    int GetEquippedSkin(int category) const;
    /// One more video towards the skin; enough of them unlock and equip it.
    void AddRVWatchCount(int skinIndex, const std::string& unlockSource);
    int GetRVWatchCount(int skinIndex) const;

    /// Ascending index order; a category or sub-category of -1 matches every row.
    std::vector<int> GetLockedSkinIndices(int category = -1, int subCategory = -1) const;
    std::vector<int> GetUnlockedSkinIndices(int category, int subCategory = -1) const;
    std::vector<int> GetTotalSkinIndices(int category = -1, int subCategory = -1) const;
    /// The save's live list, in unlock order.
    const std::vector<int32_t>& GetUnlockedSkinIndices() const;
    bool CanBuyAnySkin() const;

    /// The locked skin with the nearest level requirement not yet passed (-1 when none), and the bar's
    /// fill after and before the latest completed level, filling over `levelStep` levels.
    int GetNextSkinToUnlockViaProgress(float& progress, float& prevProgress, int levelStep) const;

  protected:
    void OnDestroy() override;

  private:
    bool Matches(int index, int category, int subCategory) const;
    std::shared_ptr<const SkinTable> m_table;
    ISkinSaveData* m_saveData = nullptr;
    ISettings* m_settings = nullptr;
};

}  // namespace kit
