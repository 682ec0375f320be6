/*
 * Each late update slerps the world rotation by dt * m_lerpSpeed: at speed 1 and dt 0.02 it covers
 * 2% of the remaining turn, so the motion slows as it closes in.
 */
#include "kit/camera/SmoothLookAt.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::SmoothLookAt);

void SmoothLookAt::OnLateUpdate() {
    if (glm::dot(m_targetDir, m_targetDir) < 0.001f) return;
    float dt = m_useUnscaledTime ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
    engine::Transform& t = GetTransform();
    t.SetRotation(
        engine::Slerp(t.Rotation(), engine::LookRotation(m_targetDir, engine::kUp), dt * m_lerpSpeed));
}

}  // namespace kit
