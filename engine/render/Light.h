#pragma once
// Lights and the scene's render settings (sky, ambient light, fog).
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"

namespace engine {

class RenderScene;

enum class LightType { Directional };
enum class LightShadows { None, Hard, Soft };

/// A directional light: it shines along its object's +Z. The renderer uses the first enabled light with the
/// highest intensity; with shadows on it casts a shadow map over m_shadowDistance around the camera.
class Light : public Component {
  public:
    LightType m_type = LightType::Directional;
    Color m_color = Color::White();
    float m_intensity = 1.0f;
    LightShadows m_shadows = LightShadows::Soft;
    float m_shadowStrength = 1.0f;
    float m_shadowDistance = 40.0f;
    float m_shadowBias = 0.0015f;

    ~Light() override;
    static void Reflect(TypeBuilder<Light>& t);
    /// The light the renderer uses this frame, or null.
    static Light* Main();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class RenderScene;
    RenderScene* m_renderScene = nullptr;  // the list this light is in
};

enum class AmbientMode { Skybox = 0, Trilight = 1, Flat = 3 };
enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

/// Global lighting environment. Levels replace it; it stays until the next change.
struct RenderEnvironment {
    /// Sky drawn behind cameras that clear to the skybox; shader "sky" with _SkyColor, _HorizonColor,
    /// _GroundColor, _Exponent and _SunSize.
    MaterialPtr skybox;
    AmbientMode ambientMode = AmbientMode::Skybox;
    Color ambientSkyColor{0.55f, 0.6f, 0.7f, 1};
    Color ambientEquatorColor{0.4f, 0.42f, 0.45f, 1};
    Color ambientGroundColor{0.25f, 0.24f, 0.22f, 1};
    float ambientIntensity = 1.0f;
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f;

    /// Ambient (sky, equator, ground) after the mode and intensity: Flat uses the sky colour everywhere,
    /// Skybox takes the sky material's colours (or the ambient colours without a sky).
    void AmbientColors(Vec3& sky, Vec3& equator, Vec3& ground) const;
};

/// Places render settings in a scene: when enabled it writes its values into the global environment.
class RenderSettings : public Component {
  public:
    MaterialPtr m_skyboxMaterial;
    AmbientMode m_ambientMode = AmbientMode::Skybox;
    Color m_ambientSkyColor{0.55f, 0.6f, 0.7f, 1};
    Color m_ambientEquatorColor{0.4f, 0.42f, 0.45f, 1};
    Color m_ambientGroundColor{0.25f, 0.24f, 0.22f, 1};
    float m_ambientIntensity = 1.0f;
    bool m_fog = false;
    Color m_fogColor{0.5f, 0.5f, 0.5f, 1};
    FogMode m_fogMode = FogMode::ExponentialSquared;
    float m_fogDensity = 0.01f;
    float m_fogStartDistance = 0.0f;
    float m_fogEndDistance = 300.0f;

    static void Reflect(TypeBuilder<RenderSettings>& t);

    /// The global environment the renderer draws with.
    static RenderEnvironment& Environment();
    static void ResetEnvironment();
    /// Applies a scene file's "settings": {"render": {...}} object: the same keys as this component's
    /// fields. Unknown keys are errors in ctx.
    static bool ApplyJson(const Json& render, LoadContext& ctx);
    /// Writes this component's values into the environment.
    void Apply() const;

  protected:
    void OnEnable() override { Apply(); }
};

}  // namespace engine
