/*
 * Derives values from skin rows: a watch count gated by a flag, names, and the table's categories.
 */
#include "kit/skins/SkinData.h"

#include <algorithm>

#include "kit/locale/LocalizationSystem.h"

namespace kit {

ENGINE_REGISTER_RECORD(kit::SkinTable);

int SkinData::GetRVWatchCount() const {
    // A flagged row with a stored 0 gives 1; an unflagged row gives 0 whatever is stored.
    return HasFlag(SkinFlags::WatchRV) ? std::max(m_rvWatchCount, 1) : 0;
}

std::string SkinData::ObjectName() const {
    auto tmpl = m_object.Get();
    return tmpl ? tmpl->Name() : std::string();
}

std::string SkinData::DisplayName() const {
    return LocalizationSystem::GetNameString("skin_", m_name);
}

std::vector<int32_t> SkinTable::Categories() const {
    std::vector<int32_t> out;
    out.reserve(m_dataArray.size());
    // Duplicates stay, so entry i belongs to row i.
    for (const SkinData& d : m_dataArray) out.push_back(d.m_category);
    return out;
}

}  // namespace kit
