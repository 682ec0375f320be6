#pragma once
// Darkens the camera's picture except around up to four FogOfWarLightSource markers near the view.
//
// Each rendering, the markers of the scene are visited in hierarchy order; one counts when its position in
// the main camera's viewport lies within m_CullingViewportRange outside the screen on x and y (depth plays
// no part). The first four that count fill the fog shader's inputs:
//   "m_lightPositions" vec4[4]: viewport x, y, depth, intensity
//   "m_lightColors"    vec4[4]: colour * colour scale (only when the shader declares it)
//   "_MaxDistance", "_Smoothness": floats
// Unused slots are zero. How those shape the darkening is the shader's business (content). Main thread.
#include <array>
#include <vector>

#include "engine/content/Reflection.h"
#include "kit/posteffects/BasePostEffect.h"

namespace kit {

class FogOfWarLightSource;

class FogOfWarEffect : public BasePostEffect {
  public:
    static constexpr int MAX_LIGHT_SOURCES = 4;

    engine::ShaderPtr m_shader;
    float m_MaxDistance = 1.0f;
    float m_Smoothness = 1.0f;
    /// Viewport units outside the screen within which a marker still counts.
    float m_CullingViewportRange = 0.25f;
    /// Made from m_shader on the first frame unless set.
    engine::MaterialPtr m_material;

    static void Reflect(engine::TypeBuilder<FogOfWarEffect>& t) {
        t.Field("m_shader", &FogOfWarEffect::m_shader)
            .Field("m_MaxDistance", &FogOfWarEffect::m_MaxDistance)
            .Field("m_Smoothness", &FogOfWarEffect::m_Smoothness)
            .Field("m_CullingViewportRange", &FogOfWarEffect::m_CullingViewportRange)
            .Field("m_material", &FogOfWarEffect::m_material);
    }

    /// Fills the light arrays from the scene's markers and hands everything to the material. Without a
    /// main camera no marker counts.
    void UpdateMaterial();
    void OnRenderImage(engine::RenderTexture& source, engine::RenderTexture& destination) override;

    const std::array<engine::Vec4, MAX_LIGHT_SOURCES>& LightPositions() const { return m_lightPositions; }
    const std::array<engine::Vec4, MAX_LIGHT_SOURCES>& LightColors() const { return m_lightColors; }

  protected:
    void OnStart() override;

  private:
    std::array<engine::Vec4, MAX_LIGHT_SOURCES> m_lightPositions{};
    std::array<engine::Vec4, MAX_LIGHT_SOURCES> m_lightColors{};
    std::vector<FogOfWarLightSource*> m_sources;  // scratch, kept so steady frames do not allocate
};

}  // namespace kit
