#pragma once
// The persistent data folder and safe file writes.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class DataFolder {
  public:
    /// $XDG_DATA_HOME/<product name>, or ~/.local/share/<product name>; created on first use.
    static const std::filesystem::path& Path();
    /// Overrides the folder (the --data flag, tests).
    static void Set(std::filesystem::path path);

    /// The product's name, which names its data folder; the app sets it at start-up ("Untitled" until
    /// then). A name that is not one plain folder name (empty, ".", "..", or with a slash) is refused with
    /// a log line and the previous one kept.
    static bool SetProductName(std::string name);
    static const std::string& ProductName();
};

/// Writes `bytes` to a temporary file beside `path`, flushes it to disk, then renames it over `path`, so a
/// crash leaves either the old or the new file. False (and a log line) on any error; the old file stays.
bool WriteFileAtomic(const std::filesystem::path& path, const std::string& bytes);
/// Whole file, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

}  // namespace engine
