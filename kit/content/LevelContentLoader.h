#pragma once
// Loads level templates from per-level bundle files in the background. A bundle is a JSON file
// {"type": "bundle", "assets": {"Level_01": NODE, ...}} under "<content>/bundles/Android/"; its name comes
// from a composite format of the level index. The game references its templates directly and does not use
// this loader.
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Template.h"

namespace kit {

class LevelContentLoader {
  public:
    struct LevelData {
        enum class State : int32_t { NotLoaded = 0, Creating = 1, Loading = 2, Loaded = 3 };
        State m_state = State::NotLoaded;
        std::shared_future<std::shared_ptr<engine::Json>> m_createRequest;  // the bundle being read
        std::shared_ptr<engine::Json> m_assetBundle;                        // the opened bundle
        std::shared_ptr<std::string> m_readError;  // why the bundle could not be read; set by the reader
        std::string m_loadRequest;                 // asset name being loaded
        std::shared_ptr<engine::Template> m_content;
        std::string m_file;
    };

    LevelContentLoader(std::string levelPathFormat, int levelIndexOffsetInPath);

    /// Starts reading one level's bundle; an index already started, or a negative one, is left alone.
    void StartLoad(int levelIndex);
    /// Advances every pending load by at most one step; call once per frame.
    void Update();
    bool IsLoadingFinished(int levelIndex) const;
    std::shared_ptr<const engine::Template> GetLoadedLevel(int levelIndex) const;
    /// The bundle file a level index maps to (for diagnostics and tests).
    std::string BundlePath(int levelIndex) const;

    std::vector<std::unique_ptr<LevelData>> m_levels;
    std::string m_levelPathFormat;
    int m_levelIndexOffsetInPath = 0;
};

}  // namespace kit
