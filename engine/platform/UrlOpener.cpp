/*
 * Vets a link by its scheme and characters, then passes it to a replaceable launcher or, when none
 * is set, to a spawned xdg-open process. Open runs the check before either path, so a custom
 * launcher also receives only URLs that passed. The launcher is global state behind a mutex, and a
 * detached thread collects the child's exit.
 */
#include "engine/platform/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {

namespace {

std::mutex& LauncherMutex() {
    static std::mutex m;
    return m;
}
UrlOpener::Launcher& CustomLauncher() {
    static UrlOpener::Launcher launcher;
    return launcher;
}

// The prefix must be given in lower case, since only the characters of s are folded.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool SpawnXdgOpen(const std::string& url) {
    // argv is built by hand and handed to posix_spawnp: no shell, no word splitting, no expansion.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        LogError("Cannot open URL: xdg-open did not start ({0})", std::strerror(rc));
        return false;
    }
    // Reap the handler when it exits so it never lingers as a zombie; nobody waits for the result.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt waitpid; giving up then would leave the child unreaped.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

bool UrlOpener::IsAllowed(std::string_view url) {
    size_t schemeLength = 0;
    if (StartsWithNoCase(url, "https://"))
        schemeLength = 8;
    else if (StartsWithNoCase(url, "http://"))
        schemeLength = 7;
    else if (StartsWithNoCase(url, "mailto:"))
        schemeLength = 7;
    else
        return false;
    // A bare scheme, such as "mailto:" with its 7 characters, names nothing to open.
    if (url.size() == schemeLength) return false;
    // Read as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and fail the 0x20
    // test.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool UrlOpener::Open(std::string_view url) {
    if (!IsAllowed(url)) {
        LogError("Refusing to open URL '{0}': only http, https and mailto links without spaces are opened",
                 url);
        return false;
    }
    std::string u(url);
    Launcher launcher;
    {
        // Copied under the lock but called outside it, so a launcher may itself call SetLauncher
        // without deadlocking.
        std::lock_guard lock(LauncherMutex());
        launcher = CustomLauncher();
    }
    bool ok = launcher ? launcher(u) : SpawnXdgOpen(u);
    if (ok) LogInfo("Opened URL {0}", u);
    return ok;
}

void UrlOpener::SetLauncher(Launcher launcher) {
    std::lock_guard lock(LauncherMutex());
    CustomLauncher() = std::move(launcher);
}

}  // namespace engine
