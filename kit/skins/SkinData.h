#pragma once
// One row of the skin table, and the table itself. A skin is known everywhere by its row index.
//
//   {"type": "SkinTable", "m_dataArray": [{"m_category": 1, "m_flags": 1, "m_object": "skins/swords/gold",
//     "m_name": "Gold", "m_costCoins": 500}, ...]}
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/render/Texture.h"

namespace kit {

/// How a skin can be obtained: bits of SkinData::m_flags. Value 2 is unassigned.
struct SkinFlags {
    static constexpr int32_t None = 0;
    static constexpr int32_t BuyWithCoins = 1;
    static constexpr int32_t WatchRV = 4;
    static constexpr int32_t SpecialPopup1 = 8;  ///< reserved
    static constexpr int32_t SpecialPopup2 = 16;
    static constexpr int32_t SpecialPopup3 = 32;
};

struct SkinData {
    int32_t m_category = 0;  ///< 0 trail, 1 sword
    int32_t m_subCategory = 0;
    int32_t m_flags = SkinFlags::None;
    /// The visual; its root object's name is also the name of the matching child under the sword.
    engine::AssetRef<engine::Template> m_object;
    engine::SpritePtr m_icon, m_icon2, m_icon3;
    std::string m_name;
    int64_t m_costCoins = 0;
    /// 0: none; a positive value also makes the skin a candidate of the level-progress unlock.
    int32_t m_requiredCompletedLevelCount = 0;
    int32_t m_rvWatchCount = 0;
    std::string m_material;  ///< stored only

    bool HasFlag(int32_t flag) const { return (m_flags & flag) != 0; }
    /// m_name in the current language (the strings table's "skin_<name>"); m_name itself when it has none.
    std::string DisplayName() const;
    /// Videos to watch: at least 1 with WatchRV, 0 without.
    int GetRVWatchCount() const;
    /// The root name of the visual's template; empty without one.
    std::string ObjectName() const;

    static void Reflect(engine::TypeBuilder<SkinData>& t) {
        t.Field("m_category", &SkinData::m_category)
            .Field("m_subCategory", &SkinData::m_subCategory)
            .Field("m_flags", &SkinData::m_flags)
            .Field("m_object", &SkinData::m_object)
            .Field("m_icon", &SkinData::m_icon)
            .Field("m_icon2", &SkinData::m_icon2)
            .Field("m_icon3", &SkinData::m_icon3)
            .Field("m_name", &SkinData::m_name)
            .Field("m_costCoins", &SkinData::m_costCoins)
            .Field("m_requiredCompletedLevelCount", &SkinData::m_requiredCompletedLevelCount)
            .Field("m_rvWatchCount", &SkinData::m_rvWatchCount)
            .Field("m_material", &SkinData::m_material);
    }
};

struct SkinTable {
    /// The content id of the game's table.
    static constexpr const char* kDefaultId = "skins/skin_table";
    std::vector<SkinData> m_dataArray;

    int Count() const { return static_cast<int>(m_dataArray.size()); }
    bool Contains(int skinIndex) const { return skinIndex >= 0 && skinIndex < Count(); }
    /// The category of every row, in row order (what the save manager needs to repair a record).
    std::vector<int32_t> Categories() const;

    static void Reflect(engine::TypeBuilder<SkinTable>& t) {
        t.Field("m_dataArray", &SkinTable::m_dataArray);
    }
};

}  // namespace kit
