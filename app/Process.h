#pragma once
// What the executable does as a process: quit cleanly on a termination signal, and keep a second instance
// away from a data folder that is in use.
#include <filesystem>
#include <string>

#include "engine/core/Runtime.h"

namespace app {

/// Makes SIGTERM and SIGINT ask the frame loop to quit (the handler only sets a flag; a second signal ends
/// the process at once) and keeps SDL from installing handlers of its own. Call before anything starts SDL.
void InstallQuitSignals();
/// The signal that asked to quit, or 0.
int QuitSignal();

/// Checks the flag at the start of every frame and ends the run after that frame, exit code 0, so the
/// summary and the screenshot are still written.
class QuitOnSignalModule final : public engine::EngineModule {
  public:
    void BeginFrame() override;
};

/// An exclusive lock on "sliceway.lock" in a data folder, held while the object lives (flock: released by
/// the system when the process ends, even by a crash).
class DataFolderLock {
  public:
    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    /// False with `error` set when another process holds the lock or the file cannot be made.
    bool Acquire(const std::filesystem::path& folder, std::string& error);
    static constexpr const char* kFileName = "sliceway.lock";

  private:
    int m_fd = -1;
};

}  // namespace app
