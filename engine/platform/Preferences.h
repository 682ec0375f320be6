#pragma once
// Key-value preferences kept as one JSON file ("prefs.json") in the data folder, written atomically on
// Flush (and at quit). Main thread only.
#include <string>
#include <string_view>

namespace engine {

class Preferences {
  public:
    static int GetInt(std::string_view key, int fallback = 0);
    static float GetFloat(std::string_view key, float fallback = 0.0f);
    static std::string GetString(std::string_view key, std::string_view fallback = "");
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    /// Writes the file if anything changed. False when the write failed.
    static bool Flush();
    /// Forgets the in-memory values so the next read loads the file again (tests, a new data folder).
    static void Reload();
};

}  // namespace engine
