/*
 * Keeps settings in one in-memory JSON object backed by prefs.json in the data folder. The
 * accessors all go through S(), which loads the file on first use and again when the folder's path
 * changes. Setters and deletions touch only memory and mark it dirty; Flush() is what writes to
 * disk.
 */
#include "engine/platform/Preferences.h"

#include "engine/content/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

namespace engine {

namespace {
struct Store {
    bool loaded = false;
    bool dirty = false;
    std::filesystem::path file;
    Json values = Json::object();
};
Store& S() {
    static Store s;
    std::filesystem::path want = DataFolder::Path() / "prefs.json";
    if (!s.loaded || s.file != want) {
        // Replaces the whole store, so neither values nor the dirty flag carry over from the
        // previous file.
        s = Store{};
        s.file = want;
        s.loaded = true;
        // A file that cannot be read, such as on a first run, leaves the object empty without a
        // log line.
        if (auto text = ReadFile(want)) {
            Json j;
            std::string why;
            if (!ParseJson(*text, j, why))
                LogError("Preferences file {0} is not valid JSON ({1}); starting empty", want.string(), why);
            else if (!j.is_object())
                LogError("Preferences file {0} is not a JSON object; starting empty", want.string());
            else
                s.values = std::move(j);
        }
    }
    return s;
}
}  // namespace

int Preferences::GetInt(std::string_view key, int fallback) {
    auto& v = S().values;
    auto it = v.find(std::string(key));
    int value = fallback;
    std::string why;
    // A value that is not a whole number that fits an int reads as missing, not as a cut-down number.
    return it != v.end() && it->is_number_integer() && JsonGetNumber(*it, value, why) ? value : fallback;
}
float Preferences::GetFloat(std::string_view key, float fallback) {
    auto& v = S().values;
    auto it = v.find(std::string(key));
    float value = fallback;
    std::string why;
    // Unlike GetInt, no integer check is made, so JsonGetNumber alone decides. On failure the
    // fallback is returned, whatever was left in value.
    return it != v.end() && JsonGetNumber(*it, value, why) ? value : fallback;
}
std::string Preferences::GetString(std::string_view key, std::string_view fallback) {
    auto& v = S().values;
    auto it = v.find(std::string(key));
    return it != v.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}
void Preferences::SetInt(std::string_view key, int value) {
    S().values[std::string(key)] = value;
    S().dirty = true;
}
void Preferences::SetFloat(std::string_view key, float value) {
    S().values[std::string(key)] = value;
    S().dirty = true;
}
void Preferences::SetString(std::string_view key, std::string_view value) {
    S().values[std::string(key)] = std::string(value);
    S().dirty = true;
}
bool Preferences::HasKey(std::string_view key) {
    return S().values.contains(std::string(key));
}
void Preferences::DeleteKey(std::string_view key) {
    S().values.erase(std::string(key));
    // Set even when the key was absent, so the next Flush() writes the file anyway.
    S().dirty = true;
}
void Preferences::DeleteAll() {
    S().values = Json::object();
    S().dirty = true;
}
bool Preferences::Flush() {
    Store& s = S();
    if (!s.dirty) return true;
    // On failure the dirty flag stays set, so a later Flush() tries again.
    if (!WriteFileAtomic(s.file, s.values.dump(2))) return false;
    s.dirty = false;
    return true;
}
void Preferences::Reload() {
    // Nothing is read here: the next access sees the cleared flag and rebuilds the store from
    // disk, dropping edits not yet flushed.
    S().loaded = false;
}

}  // namespace engine
