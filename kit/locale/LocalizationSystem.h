#pragma once
// Translates text keys into the current language from one string table per language.
//
// The first LocalizationSystem created is the instance; a later one destroys its object at once and never
// serves. At the root of the hierarchy the instance survives scene loads. Its tables are built when it is
// created, from m_englishData and m_germanData; a language is added once only.
//
// A key that is missing from the current language's table, or whose text there is empty, gives the key
// itself (never another language's text), so a gap in a table shows up on screen instead of a blank. Each
// such key is logged once per language. Without an instance every lookup gives the key, logged once.
//
// Main thread only. A lookup costs one hash of the key.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/content/Assets.h"
#include "engine/content/Reflection.h"
#include "kit/locale/LocalizationData.h"

namespace kit {

class LocalizationSystem : public engine::Component {
  public:
    engine::AssetRef<LocalizationData> m_englishData;
    engine::AssetRef<LocalizationData> m_germanData;

    static void Reflect(engine::TypeBuilder<LocalizationSystem>& t) {
        t.Field("m_englishData", &LocalizationSystem::m_englishData)
            .Field("m_germanData", &LocalizationSystem::m_germanData);
    }

    /// The serving instance, or nullptr.
    static LocalizationSystem* Instance();

    /// The text of `key` in the current language; the key itself when it has none.
    static std::string GetString(std::string_view key);
    /// The text of a thing content names in English (a skin, a weapon): the key is `prefix` and the name in
    /// lower case with spaces as underscores ("skin_gold_dust"); the name as it stands when the table has
    /// none.
    static std::string GetNameString(std::string_view prefix, std::string_view name);
    /// The key GetNameString looks `name` up by.
    static std::string NameKey(std::string_view prefix, std::string_view name);
    /// The English text of `key`, whatever the current language; the key itself when it has none.
    static std::string GetStringEnglish(std::string_view key);
    /// `result` = the text of `key` in `language`, or the key itself when the table has no non-empty text
    /// for it (or `language` is not a language).
    static void FindLocalizedString(LocalizationLanguage language, std::string_view key, std::string& result);

    /// The current language; English without an instance.
    static LocalizationLanguage Language();
    /// Anything but English or German is refused (logged) and the language stays as it was; so is a change
    /// without an instance.
    static void SetLanguage(LocalizationLanguage language);
    /// The language every instance created from now on starts in (the command line's or the system's
    /// choice); English until set. Anything but English or German is refused (logged).
    static void SetStartLanguage(LocalizationLanguage language);
    /// German for "de", English for "en"; nothing for any other code.
    static std::optional<LocalizationLanguage> LanguageFromCode(std::string_view code);

    /// "English" or "Deutsch"; nullptr for anything else.
    static const char* GetLanguageName(LocalizationLanguage language);
    /// "ENG" or "DE"; nullptr for anything else.
    static const char* GetLanguageShortName(LocalizationLanguage language);

    /// Adds both tables again. Every language is already there on a created instance, so this only logs
    /// that; it exists for an instance whose tables failed to load and were set afterwards.
    void Init();
    /// Builds the table of `language` from `data`, in order. Refused (logged, false) for a language that
    /// is already added, for no data, or for anything but English or German. A repeated key keeps its first
    /// text (logged).
    bool AddLanguage(LocalizationLanguage language, const LocalizationData* data);
    /// Whether `language` has a table.
    bool HasLanguage(LocalizationLanguage language) const;

  protected:
    void OnCreate() override;

  private:
    const std::string* Find(LocalizationLanguage language, std::string_view key) const;
    void ReportMissing(LocalizationLanguage language, std::string_view key);

    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    using Table = std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>>;

    LocalizationLanguage m_currentLanguage = LocalizationLanguage::English;
    std::unordered_map<LocalizationLanguage, Table> m_tables;
    // "<language>:<key>" of every gap already logged.
    std::unordered_set<std::string> m_reported;
};

}  // namespace kit
