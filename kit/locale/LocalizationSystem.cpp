/*
 * Serves texts from hash tables, one per language, through static calls that reach a single
 * instance. OnCreate claims the instance slot, takes the start language and builds the tables.
 * Lookups then funnel into FindLocalizedString, which copies the stored text or falls back to the
 * key and has the gap logged. The start language and the flag for the missing-instance warning
 * live outside the component, so they can be used before an instance exists and outlast it.
 */
#include "kit/locale/LocalizationSystem.h"

#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::LocalizationSystem);

namespace {
engine::Ref<LocalizationSystem>& InstanceRef() {
    static engine::Ref<LocalizationSystem> s_instance;
    return s_instance;
}
// Lookups without an instance are reported once until an instance is created.
LocalizationLanguage& StartLanguage() {
    static LocalizationLanguage s_language = LocalizationLanguage::English;
    return s_language;
}
bool& ReportedNoInstance() {
    static bool s_reported = false;
    return s_reported;
}
bool IsLanguage(LocalizationLanguage language) {
    return language == LocalizationLanguage::English || language == LocalizationLanguage::German;
}
int32_t Code(LocalizationLanguage language) {
    return static_cast<int32_t>(language);
}
}  // namespace

LocalizationSystem* LocalizationSystem::Instance() {
    return InstanceRef().Get();
}

void LocalizationSystem::OnCreate() {
    // A duplicate returns before any shared state is touched, so the serving instance and the
    // warning flag stay as they are.
    if (Instance() && Instance() != this) {
        engine::Destroy(GetGameObject());
        return;
    }
    InstanceRef().Reset(this);
    // Re-arms the warning, so a later spell without an instance is logged again.
    ReportedNoInstance() = false;
    m_currentLanguage = StartLanguage();
    if (!GetTransform().Parent()) engine::Runtime::Current().Scenes().DontDestroyOnLoad(GetGameObject());
    AddLanguage(LocalizationLanguage::English, m_englishData.Get().get());
    AddLanguage(LocalizationLanguage::German, m_germanData.Get().get());
}

// AddLanguage leaves an existing table alone, so one call can fill in German while English is only
// logged as present.
void LocalizationSystem::Init() {
    AddLanguage(LocalizationLanguage::English, m_englishData.Get().get());
    AddLanguage(LocalizationLanguage::German, m_germanData.Get().get());
}

bool LocalizationSystem::AddLanguage(LocalizationLanguage language, const LocalizationData* data) {
    if (!IsLanguage(language)) {
        engine::LogError("Localization: {0} is not a language", Code(language));
        return false;
    }
    const char* name = GetLanguageName(language);
    if (m_tables.contains(language)) {
        engine::LogError("Localization: {0} is already added", name);
        return false;
    }
    if (!data) {
        engine::LogError("Localization: no string table for {0}; its keys are shown as they are", name);
        return false;
    }
    // The entry is created only after the checks above, so a call refused for lack of data leaves
    // no empty table behind and the language can still be added later.
    Table& table = m_tables[language];
    table.reserve(data->localizedStrings.size());
    // emplace does not overwrite: with "play" as "Start" and then "play" as "Go", the text stays
    // "Start". Keys and texts are copied, so lookups don't depend on the asset afterwards.
    for (const LocalizedString& entry : data->localizedStrings)
        if (!table.emplace(entry.key, entry.value).second)
            engine::LogError(
                "Localization: key \"{0}\" appears twice in the {1} table; the first text is kept", entry.key,
                name);
    return true;
}

bool LocalizationSystem::HasLanguage(LocalizationLanguage language) const {
    return m_tables.contains(language);
}

// nullptr stands alike for no table, no such key and an empty text. Otherwise the pointer leads
// into the table's own storage, so callers copy the text instead of keeping the pointer. The
// transparent hash lets the view be looked up without building a string.
const std::string* LocalizationSystem::Find(LocalizationLanguage language, std::string_view key) const {
    auto table = m_tables.find(language);
    if (table == m_tables.end()) return nullptr;
    auto it = table->second.find(key);
    if (it == table->second.end() || it->second.empty()) return nullptr;
    return &it->second;
}

void LocalizationSystem::ReportMissing(LocalizationLanguage language, std::string_view key) {
    // The language number is part of the id, so a key lacking in both tables is reported once for
    // each, as "0:menu_play" and "1:menu_play".
    std::string id = std::to_string(Code(language)) + ":" + std::string(key);
    if (!m_reported.insert(std::move(id)).second) return;
    const char* name = GetLanguageName(language);
    // A value such as Count has no table, so its lookups end up here too, and it has no name to
    // print.
    engine::LogWarning("Localization: no {0} text for \"{1}\"; the key is shown", name ? name : "?", key);
}

void LocalizationSystem::FindLocalizedString(LocalizationLanguage language, std::string_view key,
                                             std::string& result) {
    LocalizationSystem* self = Instance();
    if (!self) {
        if (!ReportedNoInstance()) {
            ReportedNoInstance() = true;
            engine::LogWarning(
                "Localization: no LocalizationSystem; \"{0}\" and later keys are shown as they are", key);
        }
        result.assign(key);
        return;
    }
    if (const std::string* text = self->Find(language, key)) {
        result = *text;
        return;
    }
    self->ReportMissing(language, key);
    result.assign(key);
}

std::string LocalizationSystem::GetString(std::string_view key) {
    std::string result;
    FindLocalizedString(Language(), key, result);
    return result;
}

// Works byte by byte and leaves the prefix as given: "skin_" with "Gold Dust" becomes
// "skin_gold_dust". The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which UTF-8 bytes give where char is signed.
std::string LocalizationSystem::NameKey(std::string_view prefix, std::string_view name) {
    std::string key(prefix);
    for (char c : name)
        key += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

std::string LocalizationSystem::GetNameString(std::string_view prefix, std::string_view name) {
    std::string key = NameKey(prefix, name);
    std::string text = GetString(key);
    // A lookup signals a gap by handing back the key, so equality is the test. A stored text
    // identical to its key therefore counts as a gap too.
    return text == key ? std::string(name) : text;
}

std::string LocalizationSystem::GetStringEnglish(std::string_view key) {
    std::string result;
    FindLocalizedString(LocalizationLanguage::English, key, result);
    return result;
}

// OnCreate reads this value, so it must be set before the instance is created; one already serving
// keeps its language.
void LocalizationSystem::SetStartLanguage(LocalizationLanguage language) {
    if (!IsLanguage(language)) {
        engine::LogError("Localization: {0} is not a language; new instances start in {1}", Code(language),
                         GetLanguageName(StartLanguage()));
        return;
    }
    StartLanguage() = language;
}

// The match is exact: "DE" or "de-AT" gives nothing, so a longer code must be cut down by the
// caller first.
std::optional<LocalizationLanguage> LocalizationSystem::LanguageFromCode(std::string_view code) {
    if (code == "en") return LocalizationLanguage::English;
    if (code == "de") return LocalizationLanguage::German;
    return std::nullopt;
}

LocalizationLanguage LocalizationSystem::Language() {
    LocalizationSystem* self = Instance();
    // Stays English without an instance even when the start language is German, as that choice
    // takes effect in OnCreate.
    return self ? self->m_currentLanguage : LocalizationLanguage::English;
}

void LocalizationSystem::SetLanguage(LocalizationLanguage language) {
    if (!IsLanguage(language)) {
        engine::LogError("Localization: {0} is not a language; the language stays {1}", Code(language),
                         GetLanguageName(Language()));
        return;
    }
    LocalizationSystem* self = Instance();
    if (!self) {
        engine::LogError("Localization: no LocalizationSystem to switch to {0}", GetLanguageName(language));
        return;
    }
    // Nothing is rebuilt or announced here. The tables of both languages stay in memory, and
    // UILocalizedText notices the change by comparing Language() in its update.
    self->m_currentLanguage = language;
}

const char* LocalizationSystem::GetLanguageName(LocalizationLanguage language) {
    switch (language) {
        case LocalizationLanguage::English:
            return "English";
        case LocalizationLanguage::German:
            return "Deutsch";
        default:
            return nullptr;
    }
}

const char* LocalizationSystem::GetLanguageShortName(LocalizationLanguage language) {
    switch (language) {
        case LocalizationLanguage::English:
            return "ENG";
        case LocalizationLanguage::German:
            return "DE";
        default:
            return nullptr;
    }
}

}  // namespace kit
