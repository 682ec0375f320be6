#pragma once
// File handling for a save record stored as JSON: paths in the data folder, atomic writes, and reads that
// tell a missing file from a damaged one so the caller can keep the damaged one instead of overwriting it.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/content/Json.h"

namespace kit {

class SaveDataFunctions {
  public:
    /// folderPath = the data folder; filePath = folderPath / (saveFileName + ".dat").
    static void MakePaths(const std::string& saveFileName, std::filesystem::path& folderPath,
                          std::filesystem::path& filePath);

    /// Creates the folder when missing and replaces the file atomically: a crash or a failed write leaves the
    /// previous file as it was. False (and a log line) on any failure.
    static bool Save(const engine::Json& record, const std::filesystem::path& folderPath,
                     const std::filesystem::path& filePath);

    enum class LoadStatus { Ok, Missing, Unreadable };
    struct LoadResult {
        LoadStatus status = LoadStatus::Missing;
        engine::Json json;  // an object when status is Ok
        std::string error;  // why the file was unreadable
    };
    /// Reads the file as a JSON object. Never throws.
    static LoadResult Load(const std::filesystem::path& filePath);
    /// The same for text already in memory: Ok with a JSON object, or Unreadable with the reason. Never
    /// throws, whatever the bytes.
    static LoadResult Parse(std::string_view text);

    /// Removes the temporary files that an interrupted Save of `filePath` left beside it:
    /// "<file name>.tmp<pid>_<n>" in the same folder only, regular files only, and only when process <pid>
    /// no longer runs (a live process may be writing it). Gives how many were removed; failures are logged.
    /// Call before this process saves (at start): a file named with our own pid is then a leftover of an
    /// earlier process that had the same id.
    static int RemoveStaleTemporaries(const std::filesystem::path& filePath);

    /// Moves a damaged file to "<file>.corrupt-<UTC time>" (a free name) and gives the new path, or an empty
    /// path (with a log line) when it could not be moved.
    static std::filesystem::path MoveAside(const std::filesystem::path& filePath);
    /// Same name as MoveAside, but copies, for a file that was still partly usable.
    static std::filesystem::path CopyAside(const std::filesystem::path& filePath);
};

}  // namespace kit
