/*
 * Checks how the language code is picked from three locale variables: the first that is set and
 * not empty decides, even when it yields no code, as POSIX does over de_DE.
 */
#include <gtest/gtest.h>

#include "engine/platform/Locale.h"

namespace {

struct Case {
    const char *lcAll, *lcMessages, *lang, *code;
};

TEST(Locale, FirstSetVariableGivesTheLanguageCode) {
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de"}, {"", nullptr, "en_GB", "en"},
        {nullptr, "de_AT", "en_US.UTF-8", "de"}, {"fr_FR@euro", "de_DE", "de_DE", "fr"},
        {nullptr, nullptr, "C.UTF-8", ""},       {"POSIX", nullptr, "de_DE", ""},
        {nullptr, nullptr, nullptr, ""},         {nullptr, nullptr, "x", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::LanguageCodeFromLocale(c.lcAll, c.lcMessages, c.lang), c.code)
            << (c.lang ? c.lang : "(null)");
}

}  // namespace
