/*
 * Turns termination signals into an orderly end of the run and guards a data folder with a file
 * lock. The handler only stores the signal number; the module polls it at the start of a frame,
 * outside signal context, where logging and Quit can run. The lock belongs to an open descriptor,
 * so closing that in the destructor gives the folder up.
 */
#include "app/Process.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace app {

namespace {
volatile std::sig_atomic_t s_quitSignal = 0;

// Async-signal-safe: sets the flag; a second signal (the first did not get the run to quit) ends the
// process the default way.
extern "C" void OnQuitSignal(int signal) {
    if (s_quitSignal != 0) {
        // The signal is blocked while its own handler runs, so the raised one stays pending and
        // takes the default action once this returns.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    s_quitSignal = signal;
}
}  // namespace

void InstallQuitSignals() {
    // SDL would otherwise turn the signals into a quit event that only a window's event loop reads.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int QuitSignal() {
    return s_quitSignal;
}

void QuitOnSignalModule::BeginFrame() {
    int signal = QuitSignal();
    if (signal == 0) return;
    engine::Runtime& runtime = engine::Runtime::Current();
    // The flag is never cleared, so this keeps later frames from logging and quitting again.
    if (runtime.QuitRequested()) return;
    engine::LogInfo("Quitting on {0}", signal == SIGTERM  ? "SIGTERM"
                                       : signal == SIGINT ? "SIGINT"
                                                          : "a signal");
    runtime.Quit(0);
}

DataFolderLock::~DataFolderLock() {
    if (m_fd >= 0) close(m_fd);
}

bool DataFolderLock::Acquire(const std::filesystem::path& folder, std::string& error) {
    std::filesystem::path file = folder / kFileName;
    // O_CLOEXEC keeps a program executed from this process from inheriting the descriptor, and the
    // lock with it.
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = engine::Format("cannot create the lock file {0}: {1}", file.string(), std::strerror(errno));
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close can change errno.
        int why = errno;
        close(fd);
        error = why == EWOULDBLOCK
                    ? engine::Format(
                          "another Sliceway is already running on the data folder {0}; quit it "
                          "or pass another --data folder",
                          folder.string())
                    : engine::Format("cannot lock {0}: {1}", file.string(), std::strerror(why));
        return false;
    }
    m_fd = fd;
    return true;
}

}  // namespace app
