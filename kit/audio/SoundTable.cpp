/*
 * Finds entries by name, lists repeated names, and registers a content check for sound tables
 * during static initialisation. The check reads the typed table and the raw JSON side by side,
 * then reports empty names, missing clips and whatever DuplicateEntries returns.
 */
#include "kit/audio/SoundTable.h"

#include <unordered_set>

#include "engine/content/Assets.h"

namespace kit {

ENGINE_REGISTER_RECORD(kit::SoundTable);

// Scans from the front, so a repeated name resolves to its first entry, as in the audio manager's
// cache.
const SoundData* SoundTable::GetById(std::string_view id) const {
    for (const SoundData& d : m_dataArray)
        if (d.m_ID == id) return &d;
    return nullptr;
}

std::vector<size_t> SoundTable::DuplicateEntries() const {
    std::vector<size_t> out;
    // Holds views of the names inside m_dataArray, which does not change meanwhile. Names a, b, a,
    // a give {2, 3}.
    std::unordered_set<std::string_view> seen;
    for (size_t i = 0; i < m_dataArray.size(); ++i)
        if (!seen.insert(m_dataArray[i].m_ID).second) out.push_back(i);
    return out;
}

namespace {
// The content checker reports what the audio manager would only log at start-up.
const bool s_validator [[maybe_unused]] = [] {
    engine::Assets::RegisterValidator("SoundTable", [](const std::string& id, engine::LoadContext& ctx) {
        engine::Json json;
        if (!engine::Assets::ReadJson(id, json, ctx)) return;
        SoundTable table;
        engine::TypeRegistry::Of<SoundTable>()->ReadFields(&table, json, ctx, {"type"});
        for (size_t i = 0; i < table.m_dataArray.size(); ++i) {
            const SoundData& d = table.m_dataArray[i];
            std::string at = "/m_dataArray/" + std::to_string(i);
            if (d.m_ID.empty()) ctx.ErrorAt(at + "/m_ID", "empty sound name");
            // A clip that failed to load is reported by the reader already.
            const engine::Json& entry = json["m_dataArray"][i];
            // The raw JSON is consulted because a null m_clip in the table could also mean a
            // failed load. Absent, null and empty-string values count as no clip.
            const engine::Json* clip = entry.contains("m_clip") ? &entry["m_clip"] : nullptr;
            if (!clip || clip->is_null() || (clip->is_string() && clip->get<std::string>().empty()))
                ctx.ErrorAt(at + "/m_clip", "sound \"" + d.m_ID + "\" has no clip");
        }
        for (size_t i : table.DuplicateEntries())
            ctx.ErrorAt(
                "/m_dataArray/" + std::to_string(i) + "/m_ID",
                "duplicate sound name \"" + table.m_dataArray[i].m_ID + "\"; the first entry is kept");
    });
    return true;
}();
}  // namespace

}  // namespace kit
