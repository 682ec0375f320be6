/*
 * Checks table lookup, language choice and instance lifetime of the localisation system, first on
 * small fixture tables and at the end on the shipped ones. The fixture puts its own content root
 * ahead of the usual ones, and Make builds a system in the order content does. After that the
 * tests mostly talk to static calls, which answer from the one live instance. Content roots and
 * the start language outlive a single test, so whoever changes them has to put them back. Log
 * captures are opened before or after Make depending on whether messages from creation should
 * count.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/content/Assets.h"
#include "engine/core/Fixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/Text.h"
#include "kit/locale/LocalizationSystem.h"
#include "kit/locale/TextLocalizationSettings.h"
#include "kit/locale/UILocalizedText.h"

using namespace engine;
using kit::LocalizationLanguage;
using kit::LocalizationSystem;

namespace {

class LocalizationSystemTest : public test::RuntimeTest {
  protected:
    // The usual roots stay in the list behind the fixture root, so other content can still be
    // found. The cache is cleared here and again in TearDown, so that a table loaded under one set
    // of roots is not handed out under the other.
    void SetUp() override {
        m_roots = Assets::Roots();
        std::vector<std::filesystem::path> roots{std::string(SLICEWAY_TEST_FIXTURES) +
                                                 "/kit/locale/fixtures"};
        roots.insert(roots.end(), m_roots.begin(), m_roots.end());
        Assets::SetRoots(roots);
        Assets::ClearCache();
    }
    void TearDown() override {
        Assets::SetRoots(m_roots);
        Assets::ClearCache();
    }
    /// A system made the way content makes it: fields set before its creation hook runs.
    LocalizationSystem& Make(const std::string& name, const std::string& english, const std::string& german,
                             Transform* parent = nullptr, Scene* in = nullptr) {
        // A parent takes precedence: when one is given, the scene argument is ignored and the
        // object goes under that parent.
        GameObject& go = parent ? GameObject::Create(name, *parent) : GameObject::Create(name, in);
        // Switching the object off holds back the creation hook. On an active object AddComponent
        // would run it at once, before either table had been set.
        go.SetActive(false);
        auto& system = go.AddComponent<LocalizationSystem>();
        system.m_englishData.Set(english);
        system.m_germanData.Set(german);
        go.SetActive(true);
        return system;
    }
    std::vector<std::filesystem::path> m_roots;
};

TEST_F(LocalizationSystemTest, LooksUpTheCurrentLanguageAndFallsBackToTheKeyAlone) {
    // Opened before Make, because the repeated key is reported while the system is being created.
    LogCapture log;
    Make("Localization", "strings/en", "strings/de");
    EXPECT_TRUE(log.Contains("key \"twice\" appears twice in the English table"));

    struct Case {
        LocalizationLanguage language;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {LocalizationLanguage::English, "hello", "Hello"},
        {LocalizationLanguage::German, "hello", "Grüß dich"},
        // Missing in German: the key, not the English text.
        {LocalizationLanguage::German, "only_english", "only_english"},
        // Empty in German counts as missing.
        {LocalizationLanguage::German, "empty_in_german", "empty_in_german"},
        {LocalizationLanguage::English, "empty_in_german", "Not empty in English"},
        {LocalizationLanguage::English, "nowhere", "nowhere"},
        {LocalizationLanguage::English, "", ""},
        // A repeated key keeps its first text.
        {LocalizationLanguage::English, "twice", "First"},
    };
    for (const Case& c : cases) {
        LocalizationSystem::SetLanguage(c.language);
        EXPECT_EQ(LocalizationSystem::GetString(c.key), c.expected)
            << c.key << " in " << LocalizationSystem::GetLanguageName(c.language);
        // Starts with a wrong value so that a lookup which writes nothing on a miss is noticed.
        // For the empty key the expected result is itself empty, and an untouched empty string
        // would pass by accident.
        std::string found = "stale";
        LocalizationSystem::FindLocalizedString(c.language, c.key, found);
        EXPECT_EQ(found, c.expected);
    }
    LocalizationSystem::SetLanguage(LocalizationLanguage::German);
    // The English lookup ignores the current language and does not change it: the next line still
    // gets the German text.
    EXPECT_EQ(LocalizationSystem::GetStringEnglish("hello"), "Hello");
    EXPECT_EQ(LocalizationSystem::GetString("hello"), "Grüß dich");
}

TEST_F(LocalizationSystemTest, EachGapIsLoggedOncePerLanguage) {
    Make("Localization", "strings/en", "strings/de");
    // Opened after Make, so messages from building the tables are not part of the counts below.
    LogCapture log;
    LocalizationSystem::SetLanguage(LocalizationLanguage::German);
    // Three rounds with a frame between them show that a logged gap is remembered across frames
    // and not just within one.
    for (int i = 0; i < 3; ++i) {
        LocalizationSystem::GetString("only_english");
        LocalizationSystem::GetString("empty_in_german");
        LocalizationSystem::GetStringEnglish("nowhere");
        LocalizationSystem::GetString("nowhere");
        Frames(1);
    }
    EXPECT_EQ(log.Count("no Deutsch text for \"only_english\""), 1);
    EXPECT_EQ(log.Count("no Deutsch text for \"empty_in_german\""), 1);
    EXPECT_EQ(log.Count("no English text for \"nowhere\""), 1);
    // The key "nowhere" is missing from both tables and gives two messages, one for English and
    // one for Deutsch. A memory kept by key alone would swallow the second.
    EXPECT_EQ(log.Count("no Deutsch text for \"nowhere\""), 1);
}

TEST_F(LocalizationSystemTest, LanguageChoiceRefusesWhatIsNotALanguage) {
    Make("Localization", "strings/en", "strings/de");
    EXPECT_EQ(LocalizationSystem::Language(), LocalizationLanguage::English);
    LocalizationSystem::SetLanguage(LocalizationLanguage::German);
    EXPECT_EQ(LocalizationSystem::Language(), LocalizationLanguage::German);

    LogCapture log;
    // With 0 and 1 as the two languages, 2 is the first value past the end, -1 lies below the
    // start and 17 is well outside. A refused value leaves German in place, and a lookup with it
    // gives back the key.
    for (int32_t bad : {2, -1, 17}) {
        LocalizationSystem::SetLanguage(static_cast<LocalizationLanguage>(bad));
        EXPECT_EQ(LocalizationSystem::Language(), LocalizationLanguage::German) << bad;
        std::string found;
        LocalizationSystem::FindLocalizedString(static_cast<LocalizationLanguage>(bad), "hello", found);
        EXPECT_EQ(found, "hello");
    }
    // Each bad value goes through two calls, six in all, yet three messages are expected: one per
    // value.
    EXPECT_EQ(log.Count("is not a language"), 3);
}

TEST_F(LocalizationSystemTest, ANewInstanceStartsInTheChosenStartLanguage) {
    // Has to come before Make, since a new instance takes its language from this setting when it
    // is created.
    LocalizationSystem::SetStartLanguage(LocalizationLanguage::German);
    Make("Localization", "strings/en", "strings/de");
    EXPECT_EQ(LocalizationSystem::GetString("hello"), "Grüß dich");
    LogCapture log;
    LocalizationSystem::SetStartLanguage(static_cast<LocalizationLanguage>(5));
    EXPECT_TRUE(log.Contains("5 is not a language"));
    // The start language belongs to no instance and would carry over, so it is set back to
    // English. Otherwise instances made by later tests would begin in German.
    LocalizationSystem::SetStartLanguage(LocalizationLanguage::English);
    EXPECT_EQ(LocalizationSystem::LanguageFromCode("de"), LocalizationLanguage::German);
    EXPECT_EQ(LocalizationSystem::LanguageFromCode("en"), LocalizationLanguage::English);
    // An unknown code gives no value instead of quietly falling back to English, which leaves the
    // choice to the caller.
    EXPECT_EQ(LocalizationSystem::LanguageFromCode("fr"), std::nullopt);
}

// ToUpper is static and works on UTF-8 text, so no runtime fixture is needed. An umlaut takes two
// bytes and must be changed as one character, while ß stays single and does not grow to SS.
TEST(LocalizedText, CapitalsKeepUmlautsWholeAndLeaveSharpS) {
    EXPECT_EQ(kit::UILocalizedText::ToUpper("grüß dich, öl, äpfel"), "GRÜß DICH, ÖL, ÄPFEL");
    // The division sign is the trap here: it is U+00F7, in the middle of the lower-case Latin-1
    // letters whose capitals lie 0x20 lower. Subtracting blindly would give U+00D7, the
    // multiplication sign.
    EXPECT_EQ(kit::UILocalizedText::ToUpper("▶ video ÷ 2"), "▶ VIDEO ÷ 2")
        << "other characters pass untouched";
    EXPECT_EQ(kit::UILocalizedText::ToUpper(""), "");
}

TEST_F(LocalizationSystemTest, LanguageNames) {
    struct Case {
        int32_t language;
        const char* name;
        const char* shortName;
    };
    const Case cases[] = {
        {0, "English", "ENG"}, {1, "Deutsch", "DE"}, {2, nullptr, nullptr}, {-1, nullptr, nullptr}};
    for (const Case& c : cases) {
        auto language = static_cast<LocalizationLanguage>(c.language);
        const char* name = LocalizationSystem::GetLanguageName(language);
        const char* shortName = LocalizationSystem::GetLanguageShortName(language);
        // A std::string cannot be built from a null pointer, so null becomes "none" on both sides
        // and the comparison is by content, not by address.
        EXPECT_EQ(name ? std::string(name) : "none", c.name ? c.name : "none") << c.language;
        EXPECT_EQ(shortName ? std::string(shortName) : "none", c.shortName ? c.shortName : "none")
            << c.language;
    }
}

TEST_F(LocalizationSystemTest, ALanguageIsAddedOnceAndInitAgainChangesNothing) {
    auto& system = Make("Localization", "strings/en", "strings/de");
    LogCapture log;
    kit::LocalizationData other{{{"hello", "Replaced"}}};
    // The refused table gives a different text for "hello", so the lookup at the end would show
    // "Replaced" if it had been taken after all.
    EXPECT_FALSE(system.AddLanguage(LocalizationLanguage::English, &other));
    system.Init();
    // One message comes from the AddLanguage call and two from Init, which tries both languages
    // again.
    EXPECT_EQ(log.Count("is already added"), 3);
    EXPECT_EQ(LocalizationSystem::GetString("hello"), "Hello");
}

TEST_F(LocalizationSystemTest, AMissingTableLeavesItsLanguageShowingKeysUntilOneIsAdded) {
    LogCapture log;
    auto& system = Make("Localization", "strings/en", "");
    EXPECT_TRUE(log.Contains("no string table for Deutsch"));
    EXPECT_FALSE(system.HasLanguage(LocalizationLanguage::German));
    // A language without a table can still be chosen. The choice stays in force, which is why the
    // lookup after AddLanguage gives "Hallo" without choosing German again.
    LocalizationSystem::SetLanguage(LocalizationLanguage::German);
    EXPECT_EQ(LocalizationSystem::GetString("hello"), "hello");

    // The table is passed by address, so keep this local in scope for as long as lookups may use
    // it.
    kit::LocalizationData german{{{"hello", "Hallo"}}};
    EXPECT_TRUE(system.AddLanguage(LocalizationLanguage::German, &german));
    EXPECT_EQ(LocalizationSystem::GetString("hello"), "Hallo");
}

TEST_F(LocalizationSystemTest, WithoutAnInstanceKeysAreShownAndLoggedOnce) {
    LogCapture log;
    EXPECT_EQ(LocalizationSystem::GetString("hello"), "hello");
    EXPECT_EQ(LocalizationSystem::GetStringEnglish("bye"), "bye");
    EXPECT_EQ(LocalizationSystem::Language(), LocalizationLanguage::English);
    // Two different keys in two kinds of lookup give one message, so the missing instance is
    // remembered as such and not key by key.
    EXPECT_EQ(log.Count("no LocalizationSystem;"), 1);
}

TEST_F(LocalizationSystemTest, TheFirstInstanceKeepsServingAcrossSceneLoads) {
    auto& first = Make("Localization", "strings/en", "strings/de");
    LocalizationSystem::SetLanguage(LocalizationLanguage::German);
    runtime.Scenes().RegisterSceneBuilder("later", [this](Scene& later) {
        // The tables are swapped on purpose. If this later system took over, "hello" in German
        // would come out as "Hello" and the checks below would notice.
        Make("LaterLocalization", "strings/de", "strings/en", nullptr, &later);
    });
    ASSERT_TRUE(runtime.Scenes().LoadScene("later"));
    Frames(2);
    EXPECT_EQ(LocalizationSystem::Instance(), &first);
    // The loaded scene holds no system at all: the first one lives on outside it, and the one its
    // builder made is gone.
    EXPECT_EQ(scene().FindObjectOfType<LocalizationSystem>(), nullptr);
    EXPECT_EQ(LocalizationSystem::GetString("hello"), "Grüß dich");
    EXPECT_EQ(LocalizationSystem::GetStringEnglish("hello"), "Hello");
}

TEST_F(LocalizationSystemTest, AnInstanceBelowTheRootStaysWithItsScene) {
    GameObject& holder = GameObject::Create("Holder");
    // Same set-up as for a system that survives a load, except for the parent. That alone ties it
    // to the scene, so afterwards no instance is left.
    Make("Localization", "strings/en", "strings/de", &holder.GetTransform());
    ASSERT_NE(LocalizationSystem::Instance(), nullptr);
    runtime.Scenes().RegisterSceneBuilder("empty", [](Scene&) {});
    ASSERT_TRUE(runtime.Scenes().LoadScene("empty"));
    Frames(1);
    EXPECT_EQ(LocalizationSystem::Instance(), nullptr);
}

// The shipped tables: both languages carry the same keys, every text is filled in, and the checker is clean.
TEST(LocalizationContent, ShippedTablesMatchAndAreClean) {
    auto english = Assets::Load<kit::LocalizationData>("strings/english");
    auto german = Assets::Load<kit::LocalizationData>("strings/german");
    ASSERT_TRUE(english && german);
    // Collects the keys and checks the texts on the way. A set folds repeated keys into one, so
    // comparing sets cannot reveal a repeat; the validator run below covers that.
    auto keys = [](const kit::LocalizationData& d) {
        std::set<std::string> out;
        for (const auto& s : d.localizedStrings) {
            EXPECT_FALSE(s.value.empty()) << s.key;
            out.insert(s.key);
        }
        return out;
    };
    EXPECT_EQ(keys(*english), keys(*german));
    EXPECT_FALSE(english->localizedStrings.empty());
    for (const char* id : {"strings/english", "strings/german"}) {
        LoadContext ctx(id);
        (*Assets::FindValidator("LocalizationData"))(id, ctx);
        EXPECT_TRUE(ctx.Errors().empty()) << id;
    }
    // One ü or ä anywhere is enough. It shows that the German table holds real umlauts and not
    // spellings such as "ue".
    bool umlaut = false;
    for (const auto& s : german->localizedStrings)
        umlaut = umlaut || s.value.find("ü") != std::string::npos || s.value.find("ä") != std::string::npos;
    EXPECT_TRUE(umlaut);
    // Malformed UTF-8 would be drawn as replacement characters.
    for (const auto* table : {english.get(), german.get()})
        for (const auto& s : table->localizedStrings)
            for (uint32_t cp : DecodeUtf8(s.value)) EXPECT_NE(cp, 0xFFFDu) << s.key;
    auto settings = Assets::Load<kit::TextLocalizationSettings>("strings/text_localization_settings");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->Localization().size(), 2u);
}

TEST(LocalizationContent, CheckerNamesRepeatedAndEmptyKeys) {
    // There is no fixture here to look after the roots, so the test saves and restores them
    // itself.
    auto roots = Assets::Roots();
    Assets::SetRoots({std::string(SLICEWAY_TEST_FIXTURES) + "/kit/locale/fixtures"});
    LoadContext ctx("strings/en");
    (*Assets::FindValidator("LocalizationData"))("strings/en", ctx);
    // Restored before the assertions, because a failing ASSERT leaves the test at once and would
    // keep the fixture root in place for later tests.
    Assets::SetRoots(roots);
    ASSERT_EQ(ctx.Errors().size(), 1u);
    // The index in the path counts from 0, so the error points at the key of the fifth entry.
    EXPECT_NE(ctx.Errors()[0].path.find("/localizedStrings/4/key"), std::string::npos);
}

}  // namespace
