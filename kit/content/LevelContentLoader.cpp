/*
 * Takes each level through a small state machine: StartLoad launches a background read of the
 * bundle, and Update polls it, picks the asset name and builds the template in a later call. The
 * reader thread works only on its own copy of the path and a shared error string, while states,
 * slots and templates are touched by the calling thread. A failure at either step returns the
 * level to NotLoaded, so callers see it only as a load that never finishes.
 */
#include "kit/content/LevelContentLoader.h"

#include <filesystem>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

namespace kit {

LevelContentLoader::LevelContentLoader(std::string levelPathFormat, int levelIndexOffsetInPath)
    : m_levelPathFormat(std::move(levelPathFormat)), m_levelIndexOffsetInPath(levelIndexOffsetInPath) {
    // These are empty slots; StartLoad grows the vector for indices of 100 and above.
    m_levels.resize(100);
}

std::string LevelContentLoader::BundlePath(int levelIndex) const {
    // The offset shifts only the file name: index 0 with offset 1 formats the number 1.
    std::string fileName = engine::Format(m_levelPathFormat, levelIndex + m_levelIndexOffsetInPath);
    // The formatted name is data: it must stay a plain file name inside the bundle folder.
    if (fileName.empty() || fileName.find('/') != std::string::npos ||
        fileName.find("..") != std::string::npos)
        return {};
    const auto& roots = engine::Assets::Roots();
    std::filesystem::path root = roots.empty() ? std::filesystem::path("content") : roots.front();
    return (root / "bundles" / "Android" / fileName).string();
}

void LevelContentLoader::StartLoad(int levelIndex) {
    if (levelIndex < 0) {
        engine::LogError("LevelContentLoader: ignoring negative level index {0}", levelIndex);
        return;
    }
    if (levelIndex >= static_cast<int>(m_levels.size())) m_levels.resize(static_cast<size_t>(levelIndex) + 1);
    auto& slot = m_levels[static_cast<size_t>(levelIndex)];
    // A slot stays filled after a failed load too, so a second call for that level does not retry
    // it.
    if (slot) return;
    slot = std::make_unique<LevelData>();
    slot->m_state = LevelData::State::Creating;
    slot->m_file = BundlePath(levelIndex);
    // The task gets copies of the path and of the error's shared pointer, so it never reaches into
    // LevelData. Because the future comes from std::async, dropping its last reference waits for
    // the read to end.
    std::string file = slot->m_file;
    slot->m_readError = std::make_shared<std::string>();
    // The reader only fills the error text; it is logged on the main thread so the log keeps its order.
    slot->m_createRequest =
        std::async(std::launch::async, [file, error = slot->m_readError]() -> std::shared_ptr<engine::Json> {
            if (file.empty()) return nullptr;
            auto j = std::make_shared<engine::Json>();
            if (!engine::ReadJsonFile(file, *j, *error)) return nullptr;
            return j;
        }).share();
}

void LevelContentLoader::Update() {
    for (size_t i = 0; i < m_levels.size(); ++i) {
        LevelData* d = m_levels[i].get();
        if (!d) continue;
        // A level that enters Loading in the branch below is handled here in the next call, which
        // spreads the two steps over separate frames.
        if (d->m_state == LevelData::State::Loading) {
            // Templates are built on the main thread: creating components is not thread-safe.
            engine::LoadContext ctx(d->m_file);
            const engine::Json* assets = d->m_assetBundle && d->m_assetBundle->contains("assets")
                                             ? &(*d->m_assetBundle)["assets"]
                                             : nullptr;
            if (!assets || !assets->contains(d->m_loadRequest)) {
                engine::LogError("{0}: no asset \"{1}\"", d->m_file, d->m_loadRequest);
                d->m_state = LevelData::State::NotLoaded;  // stays short of Loaded; callers poll
                continue;
            }
            auto scope = ctx.Push("assets");
            auto s2 = ctx.Push(d->m_loadRequest);
            d->m_content = engine::Template::FromJson(d->m_loadRequest, (*assets)[d->m_loadRequest], ctx);
            ctx.LogErrors();
            d->m_state = d->m_content ? LevelData::State::Loaded : LevelData::State::NotLoaded;
        } else if (d->m_state == LevelData::State::Creating && d->m_createRequest.valid() &&
                   d->m_createRequest.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            d->m_assetBundle = d->m_createRequest.get();
            if (!d->m_assetBundle) {
                // rfind with position 0 tests for a prefix. Messages that begin with "cannot " are
                // left out because the next log line already says that the bundle cannot be
                // opened; others, such as a parse error, are logged with their text.
                if (d->m_readError && !d->m_readError->empty() && d->m_readError->rfind("cannot ", 0) != 0)
                    engine::LogError("{0}: {1}", d->m_file, *d->m_readError);
                engine::LogError("Cannot open level bundle {0}", d->m_file);
                d->m_state = LevelData::State::NotLoaded;
                continue;
            }
            // The asset name is always the index plus one with at least two digits, whatever the
            // path offset: index 0 asks for "Level_01", index 11 for "Level_12".
            d->m_loadRequest = engine::Format("Level_{0:00}", static_cast<int>(i) + 1);
            d->m_state = LevelData::State::Loading;
        }
    }
}

// Out-of-range, unstarted, pending and failed levels all give false, which lets GetLoadedLevel
// index the vector without checks of its own.
bool LevelContentLoader::IsLoadingFinished(int levelIndex) const {
    if (levelIndex < 0 || levelIndex >= static_cast<int>(m_levels.size())) return false;
    auto& d = m_levels[static_cast<size_t>(levelIndex)];
    return d && d->m_state == LevelData::State::Loaded;
}

std::shared_ptr<const engine::Template> LevelContentLoader::GetLoadedLevel(int levelIndex) const {
    if (!IsLoadingFinished(levelIndex)) return nullptr;
    return m_levels[static_cast<size_t>(levelIndex)]->m_content;
}

}  // namespace kit
