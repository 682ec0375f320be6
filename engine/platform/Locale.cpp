/*
 * Derives a language code from the locale variables by taking the leading letters of the first
 * non-empty one.
 */
#include "engine/platform/Locale.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace engine {

std::string LanguageCodeFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (!value || !*value) continue;
        std::string_view v = value;
        // The first variable that is set decides, even when it names no language.
        if (v == "C" || v == "POSIX" || v.starts_with("C.")) return {};
        std::string code;
        for (char c : v) {
            if (!std::isalpha(static_cast<unsigned char>(c))) break;
            code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // Only two or three letters count as a code: "fil_PH" gives "fil", while "english" gives
        // an empty string, without trying the next variable.
        return code.size() >= 2 && code.size() <= 3 ? code : std::string();
    }
    return {};
}

std::string SystemLanguageCode() {
    return LanguageCodeFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace engine
