/*
 * Chooses the folder for persistent data and reads and writes whole files. The override and the
 * product name sit in function-local statics; Path() compares both with the values it last saw, so
 * a change to either takes effect on the next call. File writes go through a temporary file and a
 * rename, and they create the target's parent folder first.
 */
#include "engine/platform/DataFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::string& Product() {
    static std::string name = "Untitled";
    return name;
}
std::filesystem::path& Override() {
    static std::filesystem::path p;
    return p;
}
std::filesystem::path DefaultPath() {
    // A variable that is set but empty counts as unset. With only HOME=/home/u and the product
    // name "Untitled", the result is /home/u/.local/share/Untitled.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        base = std::filesystem::temp_directory_path();
    }
    return base / Product();
}
}  // namespace

const std::filesystem::path& DataFolder::Path() {
    static std::filesystem::path cached;
    static std::filesystem::path seenOverride;
    static std::string seenProduct;
    static bool initialised = false;
    // The folder is created only when an input has changed, not on each call. The returned
    // reference is to the static, so its contents change after a later recomputation.
    if (!initialised || seenOverride != Override() || seenProduct != Product()) {
        initialised = true;
        seenOverride = Override();
        seenProduct = Product();
        cached = Override().empty() ? DefaultPath() : Override();
        std::error_code ec;
        std::filesystem::create_directories(cached, ec);
    }
    return cached;
}

void DataFolder::Set(std::filesystem::path path) {
    Override() = std::move(path);
}

bool DataFolder::SetProductName(std::string name) {
    // The name is appended with operator/, where an absolute name would replace the base and ".."
    // would climb out of it. An embedded NUL would cut the path short in C calls.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
        name.find('\0') != std::string::npos) {
        LogError("Product name \"{0}\" cannot name a folder; keeping \"{1}\"", name, Product());
        return false;
    }
    Product() = std::move(name);
    return true;
}

const std::string& DataFolder::ProductName() {
    return Product();
}

bool WriteFileAtomic(const std::filesystem::path& path, const std::string& bytes) {
    static std::atomic<unsigned> s_counter{0};
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path tmp = path;
    // The process id separates processes and the counter separates calls within one, so two
    // writers never share a temporary name.
    tmp += ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(s_counter++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        LogError("Cannot write {0}: {1}", path.string(), std::strerror(errno));
        return false;
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        // write() may accept only part of the data: if it takes 4 of 10 bytes, the next pass
        // starts 4 bytes on with 6 left. An interrupted call is simply repeated.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    // Saved here because close() may overwrite errno before the failure is logged.
    int err = errno;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        LogError("Cannot write {0}: {1}", path.string(), std::strerror(err));
        std::filesystem::remove(tmp, ec);
        return false;
    }
    // Make the rename itself durable.
    if (path.has_parent_path()) {
        int dfd = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    return true;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    // An empty file sets failbit on ss, not badbit on in, so it yields an empty string rather than
    // nullopt.
    if (in.bad()) return std::nullopt;
    return ss.str();
}

}  // namespace engine
