#pragma once
// The look of slow motion: while the game's time scale is below 1 the picture's edges darken, its colours
// drain towards a cool tint and it recovers when time runs normally again. The strength follows the time
// scale (full at m_fullStrengthTimeScale and below) and eases there and back on unscaled time, so a short
// slow-motion burst does not flicker. At strength 0 it asks the renderer for no pass at all. Main thread.
#include "engine/content/Reflection.h"
#include "engine/math/Math.h"
#include "kit/posteffects/BasePostEffect.h"

namespace kit {

class SlowMotionGradeEffect : public BasePostEffect {
  public:
    engine::ShaderPtr m_shader;
    /// Time scale at and below which the grade is at full strength.
    float m_fullStrengthTimeScale = 0.3f;
    /// How much of the full grade is reached per unscaled second, each way.
    float m_fadeSpeed = 4.0f;
    /// Darkening of the corners at full strength, 0..1.
    float m_vignette = 0.55f;
    /// Loss of saturation at full strength, 0..1.
    float m_desaturation = 0.45f;
    engine::Color m_tint = engine::Color(0.80f, 0.90f, 1.10f, 1.0f);

    static void Reflect(engine::TypeBuilder<SlowMotionGradeEffect>& t) {
        t.Field("m_shader", &SlowMotionGradeEffect::m_shader)
            .Field("m_fullStrengthTimeScale", &SlowMotionGradeEffect::m_fullStrengthTimeScale)
            .Field("m_fadeSpeed", &SlowMotionGradeEffect::m_fadeSpeed)
            .Field("m_vignette", &SlowMotionGradeEffect::m_vignette)
            .Field("m_desaturation", &SlowMotionGradeEffect::m_desaturation)
            .Field("m_tint", &SlowMotionGradeEffect::m_tint);
    }

    /// Strength the time scale asks for, 0..1.
    float TargetStrength(float timeScale) const;
    /// Current strength, 0..1.
    float Strength() const { return m_strength; }

    bool ChangesPicture() const override { return m_strength > 0.001f && m_material != nullptr; }
    void OnRenderImage(engine::RenderTexture& source, engine::RenderTexture& destination) override;

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    float m_strength = 0;
    engine::MaterialPtr m_material;
};

}  // namespace kit
