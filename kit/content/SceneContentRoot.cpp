#include "kit/content/SceneContentRoot.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::SceneContentRoot);
ENGINE_REGISTER_ENUM(kit::AmbientMode, {{"Skybox", 0}, {"Trilight", 1}, {"Flat", 3}});

void SceneContentRoot::Reflect(engine::TypeBuilder<SceneContentRoot>& t) {
    t.Field("m_navMeshData", &SceneContentRoot::m_navMeshData)
        .Field("m_overrideRenderSettings", &SceneContentRoot::m_overrideRenderSettings)
        .Field("m_skyBoxMaterial", &SceneContentRoot::m_skyBoxMaterial)
        .Field("m_ambientMode", &SceneContentRoot::m_ambientMode)
        .Field("m_ambientSkyColor", &SceneContentRoot::m_ambientSkyColor)
        .Field("m_ambientEquatorColor", &SceneContentRoot::m_ambientEquatorColor)
        .Field("m_ambientGroundColor", &SceneContentRoot::m_ambientGroundColor)
        .Field("m_ambientIntensity", &SceneContentRoot::m_ambientIntensity)
        .Field("m_enableFog", &SceneContentRoot::m_enableFog)
        .Field("m_fogColor", &SceneContentRoot::m_fogColor)
        .Field("m_directionalLightIntensity", &SceneContentRoot::m_directionalLightIntensity)
        .Field("m_directionalLightColor", &SceneContentRoot::m_directionalLightColor);
}

void SceneContentRoot::OnStart() {
    ApplyRenderSettings();
}

void SceneContentRoot::ApplyRenderSettings() {
    if (!m_overrideRenderSettings) return;
    LevelRenderSettings s{m_skyBoxMaterial,     m_ambientMode,      m_ambientSkyColor, m_ambientEquatorColor,
                          m_ambientGroundColor, m_ambientIntensity, m_enableFog,       m_fogColor};
    if (s_applyRenderSettings) s_applyRenderSettings(s);
    engine::GameObject* light = GetScene() ? GetScene()->FindWithTag("DirectionalLight") : nullptr;
    if (!light) return;
    m_directonalLight.Reset(light);
    if (s_applyLight) s_applyLight(*light, m_directionalLightIntensity, m_directionalLightColor);
}

int SceneContentRoot::GetSceneContentIndex() const {
    const std::string& name = GetGameObject().Name();
    size_t underscore = name.find('_');
    if (underscore != std::string::npos) {
        std::string rest = name.substr(underscore + 1);
        size_t second = rest.find('_');
        if (second != std::string::npos) rest = rest.substr(0, second);
        int value = 0;
        auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (ec == std::errc() && ptr == rest.data() + rest.size() && !rest.empty()) return value;
    }
    engine::LogError("Failed to parse scene content name to get level index. name: {0}", name);
    return -1;
}

}  // namespace kit
