#pragma once
// Builds the current level from a list of level templates and replaces it on demand.
#include <vector>

#include "engine/content/Template.h"

namespace kit {

class SceneContentManager : public engine::Component {
  public:
    std::vector<engine::AssetRef<engine::Template>> m_sceneContents;

    /// Builds the first level; the second argument has no effect.
    void Init(int firstSceneIndex, bool checkTestingGameplay);
    /// Destroys the current level and builds `sceneIndex` (negative is 0; wraps by the level count).
    void Load(int sceneIndex);
    /// Destroys the current level and stores a new list; no level is current afterwards.
    void SetSceneContentsArray(std::vector<engine::AssetRef<engine::Template>> contents);

    int SceneCount() const { return static_cast<int>(m_sceneContents.size()); }
    engine::GameObject* CurrentScene() const { return m_currentScene.Get(); }
    int CurrentSceneIndex() const { return m_currentSceneIndex; }

    static void Reflect(engine::TypeBuilder<SceneContentManager>& t) {
        t.Field("m_sceneContents", &SceneContentManager::m_sceneContents);
    }

  private:
    engine::Ref<engine::GameObject> m_currentScene;
    int m_currentSceneIndex = -1;
};

}  // namespace kit
