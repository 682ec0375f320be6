#pragma once
// String tables, one data asset per language:
//
//   {"type": "LocalizationData", "localizedStrings": [{"key": "menu_play", "value": "Spielen"}, ...]}
//
// Texts are UTF-8. Keys are unique within a table; a repeated key is a content error and only its first
// entry counts. An entry with an empty value is allowed: the lookup treats it as missing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/Reflection.h"

namespace kit {

enum class LocalizationLanguage : int32_t { English = 0, German = 1, Count = 2 };

struct LocalizedString {
    std::string key;
    std::string value;

    static void Reflect(engine::TypeBuilder<LocalizedString>& t) {
        t.Field("key", &LocalizedString::key).Field("value", &LocalizedString::value);
    }
};

struct LocalizationData {
    std::vector<LocalizedString> localizedStrings;

    /// Indices of entries whose key was already used by an earlier entry.
    std::vector<size_t> DuplicateKeys() const;

    static void Reflect(engine::TypeBuilder<LocalizationData>& t) {
        t.Field("localizedStrings", &LocalizationData::localizedStrings);
    }
};

}  // namespace kit
