#pragma once
// Base component of every level root: applies the level's lighting and sky on the level's first frame.
#include <functional>
#include <string>

#include "engine/content/Reflection.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"

namespace kit {

using engine::AmbientMode;

class SceneContentRoot : public engine::Component {
  public:
    std::string m_navMeshData;  // navigation data asset id; the game has none yet
    bool m_overrideRenderSettings = false;
    engine::MaterialPtr m_skyBoxMaterial;
    AmbientMode m_ambientMode = AmbientMode::Skybox;
    engine::Color m_ambientSkyColor{0, 0, 0, 0};
    engine::Color m_ambientEquatorColor{0, 0, 0, 0};
    engine::Color m_ambientGroundColor{0, 0, 0, 0};
    float m_ambientIntensity = 1;
    bool m_enableFog = false;
    engine::Color m_fogColor{1, 1, 1, 1};
    float m_directionalLightIntensity = 0.9f;
    engine::Color m_directionalLightColor{1, 1, 1, 1};
    engine::Ref<engine::GameObject> m_directonalLight;

    /// The level number in the root's name ("Level_07_forest" gives 7); -1 and a log line otherwise.
    int GetSceneContentIndex() const;

    static void Reflect(engine::TypeBuilder<SceneContentRoot>& t);

  protected:
    void OnStart() override;
    void ApplyRenderSettings();
};

}  // namespace kit
