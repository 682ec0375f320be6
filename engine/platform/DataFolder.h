#pragma once
// The persistent data folder and safe file writes.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

inline constexpr const char* kProductName = "Sliceway";

class DataFolder {
  public:
    /// $XDG_DATA_HOME/Sliceway, or ~/.local/share/Sliceway; created on first use.
    static const std::filesystem::path& Path();
    /// Overrides the folder (the --data flag, tests).
    static void Set(std::filesystem::path path);
};

/// Writes `bytes` to a temporary file beside `path`, flushes it to disk, then renames it over `path`, so a
/// crash leaves either the old or the new file. False (and a log line) on any error; the old file stays.
bool WriteFileAtomic(const std::filesystem::path& path, const std::string& bytes);
/// Whole file, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

}  // namespace engine
