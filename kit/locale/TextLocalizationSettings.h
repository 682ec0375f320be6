#pragma once
// A list of texts by language code with a switch for using them, kept as a data asset of its own:
//
//   {"type": "TextLocalizationSettings", "_useCustomLocalization": true,
//    "_localizations": [{"Code": "de", "LocalizedText": "Hallo"}, ...]}
//
// Nothing in the kit reads it; it is separate from the string tables of LocalizationSystem.
#include <string>
#include <vector>

#include "engine/content/Reflection.h"

namespace kit {

struct TextLocalization {
    std::string Code;  ///< a language code
    std::string LocalizedText;

    static void Reflect(engine::TypeBuilder<TextLocalization>& t) {
        t.Field("Code", &TextLocalization::Code).Field("LocalizedText", &TextLocalization::LocalizedText);
    }
};

struct TextLocalizationSettings {
    bool _useCustomLocalization = false;
    std::vector<TextLocalization> _localizations;

    bool UseCustomLocalization() const { return _useCustomLocalization; }
    const std::vector<TextLocalization>& Localization() const { return _localizations; }

    static void Reflect(engine::TypeBuilder<TextLocalizationSettings>& t) {
        t.Field("_useCustomLocalization", &TextLocalizationSettings::_useCustomLocalization)
            .Field("_localizations", &TextLocalizationSettings::_localizations);
    }
};

}  // namespace kit
