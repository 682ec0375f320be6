/*
 * Moves a save record between JSON in memory and a file, and deals with what failed or interrupted
 * writes leave behind. Save encodes the whole record before touching the disk, then hands the text
 * to an atomic write. Load sorts out missing and unusual files first and passes the text to Parse,
 * which accepts only an object. Failures come back as return values, with no state kept between
 * calls. MoveAside and CopyAside share one naming scheme, so a damaged file can be kept before a
 * new one is saved.
 */
#include "kit/save/SaveDataFunctions.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <exception>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"

namespace kit {

namespace {

// UTC keeps the names independent of the device's time zone, and the format has no colons or
// slashes, so it can go into a file name.
std::string UtcStamp() {
    std::time_t now = static_cast<std::time_t>(engine::Time::UtcNowSeconds());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Two damaged files within one second must not overwrite each other.
std::filesystem::path FreeAsideName(const std::filesystem::path& filePath) {
    std::filesystem::path base = filePath;
    base += ".corrupt-" + UtcStamp();
    std::filesystem::path candidate = base;
    std::error_code ec;
    // Tries the plain name, then "-1", "-2" and so on. If the existence check itself fails it
    // reports false, which ends the loop; the later move or copy then reports the trouble.
    for (int n = 1; std::filesystem::exists(candidate, ec); ++n) {
        candidate = base;
        candidate += "-" + std::to_string(n);
    }
    return candidate;
}

// "<prefix><pid>_<n>" with both numbers plain decimal digits, nothing after them.
bool ParseTemporaryName(const std::string& name, const std::string& prefix, long& pid) {
    // With the prefix "a.dat.tmp", the name "a.dat.tmp12_3" gives pid 12, while "a.dat.tmp12",
    // "a.dat.tmp_3" and "a.dat.tmp12_3x" are refused and so never deleted.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    size_t i = prefix.size();
    auto digits = [&](size_t& pos) {
        size_t start = pos;
        while (pos < name.size() && name[pos] >= '0' && name[pos] <= '9') ++pos;
        // At most 18 digits always fit a 64-bit long, so the conversion below cannot throw there.
        return pos > start && pos - start <= 18;
    };
    size_t pidStart = i;
    if (!digits(i)) return false;
    if (i >= name.size() || name[i] != '_') return false;
    pid = std::stol(name.substr(pidStart, i - pidStart));
    ++i;
    if (!digits(i)) return false;
    return i == name.size() && pid > 0;
}

bool ProcessRuns(long pid) {
    // Zero and negative ids address process groups in kill, and a number too large for pid_t could
    // turn into some other process's id when narrowed.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    // Signal 0 only checks: EPERM means it exists under another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

void SaveDataFunctions::MakePaths(const std::string& saveFileName, std::filesystem::path& folderPath,
                                  std::filesystem::path& filePath) {
    folderPath = engine::DataFolder::Path();
    filePath = folderPath / (saveFileName + ".dat");
}

bool SaveDataFunctions::Save(const engine::Json& record, const std::filesystem::path& folderPath,
                             const std::filesystem::path& filePath) {
    std::string text;
    try {
        text = record.dump(1);
    } catch (const std::exception& e) {
        // Invalid UTF-8 in a string field, for instance.
        engine::LogError("Cannot encode save record for {0}: {1}", filePath.string(), e.what());
        return false;
    }
    std::error_code ec;
    // The error is not examined here: if the folder could not be made, the write below is what
    // decides the result.
    if (!folderPath.empty()) std::filesystem::create_directories(folderPath, ec);
    return engine::WriteFileAtomic(filePath, text);
}

SaveDataFunctions::LoadResult SaveDataFunctions::Load(const std::filesystem::path& filePath) {
    LoadResult result;
    std::error_code ec;
    auto status = std::filesystem::status(filePath, ec);
    if (!std::filesystem::exists(status)) {
        result.status = LoadStatus::Missing;
        return result;
    }
    // Something exists under this name, so every failure from here on is Unreadable, not Missing;
    // a folder with the file's name counts too.
    result.status = LoadStatus::Unreadable;
    if (!std::filesystem::is_regular_file(status)) {
        result.error = "not a regular file";
        return result;
    }
    auto text = engine::ReadFile(filePath);
    if (!text) {
        result.error = "cannot open the file";
        return result;
    }
    return Parse(*text);
}

SaveDataFunctions::LoadResult SaveDataFunctions::Parse(std::string_view text) {
    LoadResult result;
    result.status = LoadStatus::Unreadable;
    // The last argument turns parse exceptions off, so bad input gives a discarded value instead.
    // Empty text is bad input as well, which makes an empty file Unreadable.
    engine::Json j = engine::Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        result.error = "not valid JSON";
        return result;
    }
    // Valid JSON such as [] or 3 still cannot be a record.
    if (!j.is_object()) {
        result.error = "not a JSON object";
        return result;
    }
    result.status = LoadStatus::Ok;
    result.json = std::move(j);
    return result;
}

int SaveDataFunctions::RemoveStaleTemporaries(const std::filesystem::path& filePath) {
    namespace fs = std::filesystem;
    const std::string prefix = filePath.filename().string() + ".tmp";
    fs::path folder = filePath.parent_path();
    // A bare file name has no parent path; it lies in the current directory.
    if (folder.empty()) folder = ".";
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return 0;  // no folder yet: nothing was ever written
    int removed = 0;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        long pid = 0;
        if (!ParseTemporaryName(name, prefix, pid)) continue;
        std::error_code typeEc;
        // The regular-file test follows links, so a link to a regular file would pass it; the
        // second test leaves links in place.
        if (!it->is_regular_file(typeEc) || it->is_symlink(typeEc)) continue;
        if (pid != static_cast<long>(::getpid()) && ProcessRuns(pid)) continue;
        std::error_code rmEc;
        // A file that vanished in the meantime gives false without an error, and is neither
        // counted nor logged.
        if (fs::remove(it->path(), rmEc)) {
            ++removed;
        } else if (rmEc) {
            engine::LogWarning("Cannot remove stale temporary file {0}: {1}", it->path().string(),
                               rmEc.message());
        }
    }
    if (removed > 0)
        engine::LogInfo("Removed {0} stale temporary save file(s) in {1}", removed, folder.string());
    return removed;
}

std::filesystem::path SaveDataFunctions::MoveAside(const std::filesystem::path& filePath) {
    auto aside = FreeAsideName(filePath);
    std::error_code ec;
    std::filesystem::rename(filePath, aside, ec);
    if (ec) {
        engine::LogError("Cannot move {0} aside to {1}: {2}", filePath.string(), aside.string(),
                         ec.message());
        return {};
    }
    return aside;
}

std::filesystem::path SaveDataFunctions::CopyAside(const std::filesystem::path& filePath) {
    auto aside = FreeAsideName(filePath);
    std::error_code ec;
    // Without an overwrite option the copy fails if the target has appeared since the name was
    // chosen, so an earlier copy is not lost.
    std::filesystem::copy_file(filePath, aside, ec);
    if (ec) {
        engine::LogError("Cannot copy {0} to {1}: {2}", filePath.string(), aside.string(), ec.message());
        return {};
    }
    return aside;
}

}  // namespace kit
