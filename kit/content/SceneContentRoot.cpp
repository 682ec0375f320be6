/*
 * Copies a level's own sky, ambient, fog and sun values into the global render settings when the
 * level starts, provided the level asks for it. The sun is a tagged object looked up at that
 * moment, so it has to exist by then. Separately, the level's number can be read out of its object
 * name.
 */
#include "kit/content/SceneContentRoot.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::SceneContentRoot);

void SceneContentRoot::Reflect(engine::TypeBuilder<SceneContentRoot>& t) {
    // m_directonalLight is not registered, since ApplyRenderSettings fills it while running.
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
    // Global settings: they stay until another level overrides them.
    engine::RenderEnvironment& env = engine::RenderSettings::Environment();
    env.skybox = m_skyBoxMaterial;
    env.ambientMode = m_ambientMode;
    env.ambientSkyColor = m_ambientSkyColor;
    env.ambientEquatorColor = m_ambientEquatorColor;
    env.ambientGroundColor = m_ambientGroundColor;
    env.ambientIntensity = m_ambientIntensity;
    env.fog = m_enableFog;
    env.fogColor = m_fogColor;
    // A light in the level's own scene wins over one in the persistent scene, which is searched
    // only when there is a current runtime.
    engine::GameObject* go = GetScene() ? GetScene()->FindWithTag("DirectionalLight") : nullptr;
    if (!go && engine::Runtime::TryCurrent())
        go = engine::Runtime::Current().Scenes().PersistentScene().FindWithTag("DirectionalLight");
    engine::Light* light = go ? go->GetComponent<engine::Light>() : nullptr;
    // Without a light, the sky, ambient and fog values above still apply.
    if (!light) return;
    m_directonalLight.Reset(go);
    light->m_intensity = m_directionalLightIntensity;
    light->m_color = m_directionalLightColor;
}

// Takes the text between the first and second underscore, or up to the end when there is one
// underscore: "Level_07_forest" gives "07", then 7.
int SceneContentRoot::GetSceneContentIndex() const {
    const std::string& name = GetGameObject().Name();
    size_t underscore = name.find('_');
    if (underscore != std::string::npos) {
        std::string rest = name.substr(underscore + 1);
        size_t second = rest.find('_');
        if (second != std::string::npos) rest = rest.substr(0, second);
        int value = 0;
        auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        // The whole text must be a number: "7b" stops at the b and is refused, as are an empty
        // part and a value too large for int.
        if (ec == std::errc() && ptr == rest.data() + rest.size() && !rest.empty()) return value;
    }
    engine::LogError("Failed to parse scene content name to get level index. name: {0}", name);
    return -1;
}

}  // namespace kit
