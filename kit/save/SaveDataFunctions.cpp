#include "kit/save/SaveDataFunctions.h"

#include <ctime>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"

namespace kit {

namespace {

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
    for (int n = 1; std::filesystem::exists(candidate, ec); ++n) {
        candidate = base;
        candidate += "-" + std::to_string(n);
    }
    return candidate;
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
    engine::Json j = engine::Json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        result.error = "not valid JSON";
        return result;
    }
    if (!j.is_object()) {
        result.error = "not a JSON object";
        return result;
    }
    result.status = LoadStatus::Ok;
    result.json = std::move(j);
    return result;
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
    std::filesystem::copy_file(filePath, aside, ec);
    if (ec) {
        engine::LogError("Cannot copy {0} to {1}: {2}", filePath.string(), aside.string(), ec.message());
        return {};
    }
    return aside;
}

}  // namespace kit
