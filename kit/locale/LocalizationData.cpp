/*
 * Registers the string table record and its language enum with the engine. It also adds a content
 * check that reads a table from its JSON. The check reports empty keys and the repeats found by
 * DuplicateKeys, each at the path of its entry.
 */
#include "kit/locale/LocalizationData.h"

#include <string_view>
#include <unordered_set>

#include "engine/content/Assets.h"

namespace kit {

ENGINE_REGISTER_RECORD(kit::LocalizationData);
ENGINE_REGISTER_ENUM(kit::LocalizationLanguage, {{"English", 0}, {"German", 1}});

// The set holds views into the entries' own strings, so no key is copied. For the keys a, b, a, a
// the result is 2, 3: the first use of a key is not listed, and every later one is.
std::vector<size_t> LocalizationData::DuplicateKeys() const {
    std::vector<size_t> out;
    std::unordered_set<std::string_view> seen;
    for (size_t i = 0; i < localizedStrings.size(); ++i)
        if (!seen.insert(localizedStrings[i].key).second) out.push_back(i);
    return out;
}

namespace {
// The content checker reports what the localization system would only log when it builds its tables.
const bool s_validator [[maybe_unused]] = [] {
    engine::Assets::RegisterValidator("LocalizationData", [](const std::string& id,
                                                             engine::LoadContext& ctx) {
        engine::Json json;
        if (!engine::Assets::ReadJson(id, json, ctx)) return;
        LocalizationData table;
        engine::TypeRegistry::Of<LocalizationData>()->ReadFields(&table, json, ctx, {"type"});
        for (size_t i = 0; i < table.localizedStrings.size(); ++i)
            if (table.localizedStrings[i].key.empty())
                ctx.ErrorAt("/localizedStrings/" + std::to_string(i) + "/key", "empty key");
        for (size_t i : table.DuplicateKeys())
            ctx.ErrorAt("/localizedStrings/" + std::to_string(i) + "/key",
                        "duplicate key \"" + table.localizedStrings[i].key + "\"; the first entry is kept");
    });
    return true;
}();
}  // namespace

}  // namespace kit
