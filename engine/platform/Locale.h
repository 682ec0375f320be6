#pragma once
// The user's language as the system reports it: the two-letter code of the first of LC_ALL, LC_MESSAGES
// and LANG that is set ("de_DE.UTF-8" -> "de"), lower case; empty for none and for the "C"/"POSIX" locale.
#include <string>

namespace engine {

std::string SystemLanguageCode();
/// The same reading from given values, so it can be tested without touching the environment.
std::string LanguageCodeFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

}  // namespace engine
