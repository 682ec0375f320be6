/*
 * Turns the game's time scale into a grading strength and passes it to a shader. OnUpdate moves
 * the stored strength towards the target, and OnRenderImage hands that value to the material
 * before the blit.
 */
#include "kit/posteffects/SlowMotionGradeEffect.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"

ENGINE_REGISTER_COMPONENT(kit::SlowMotionGradeEffect);

namespace kit {

using namespace engine;

void SlowMotionGradeEffect::OnStart() {
    if (!m_shader) {
        LogError("SlowMotionGradeEffect on '{0}' has no shader: slow motion keeps the normal picture",
                 GetGameObject().Name());
        return;
    }
    m_material = CreateMaterial(m_shader);
}

// With full strength at 0.3, a time scale of 0.65 gives 0.35 / 0.7 = 0.5. Capping the
// full-strength scale at 0.999 keeps the divisor above zero.
float SlowMotionGradeEffect::TargetStrength(float timeScale) const {
    if (!(timeScale < 1.0f)) return 0.0f;
    float full = std::clamp(m_fullStrengthTimeScale, 0.0f, 0.999f);
    return std::clamp((1.0f - timeScale) / (1.0f - full), 0.0f, 1.0f);
}

void SlowMotionGradeEffect::OnUpdate() {
    float target = TargetStrength(Time::TimeScale());
    // At the default speed of 4 a whole fade takes a quarter of a second; a negative speed counts
    // as 0 and freezes the strength.
    float step = std::max(m_fadeSpeed, 0.0f) * Time::UnscaledDeltaTime();
    m_strength =
        m_strength < target ? std::min(target, m_strength + step) : std::max(target, m_strength - step);
}

void SlowMotionGradeEffect::OnRenderImage(RenderTexture& source, RenderTexture& destination) {
    if (m_material) {
        m_material->SetFloat("u_strength", m_strength);
        m_material->SetFloat("u_vignette", std::clamp(m_vignette, 0.0f, 1.0f));
        m_material->SetFloat("u_desaturation", std::clamp(m_desaturation, 0.0f, 1.0f));
        m_material->SetVector("u_tint", m_tint.ToVec4());
    }
    if (Renderer* renderer = Renderer::Current()) renderer->Blit(source, &destination, m_material.get());
}

}  // namespace kit
