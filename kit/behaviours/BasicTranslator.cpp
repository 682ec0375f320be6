/*
 * Each physics step moves the object straight towards the current target; on arrival or overshoot
 * it snaps to the target and picks the next index, going back to the first after the last. OnStart
 * has to run before that, as it brings the start index into range and records the position that
 * relative targets are added to.
 */
#include "kit/behaviours/BasicTranslator.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::BasicTranslator);

void BasicTranslator::OnStart() {
    m_index = m_startIndex;
    int32_t n = static_cast<int32_t>(m_targetPositions.size());
    if (n > 0 && (m_index < 0 || m_index >= n)) {
        engine::LogWarning("BasicTranslator on {0}: start index {1} is outside its {2} targets; wrapped",
                           GetGameObject().Name(), m_startIndex, n);
        // The second modulo is needed because % keeps the sign of a negative index: with 3
        // targets, -1 becomes 2 and 4 becomes 1.
        m_index = ((m_index % n) + n) % n;
    }
    engine::Transform& t = GetTransform();
    m_startPosition = m_localSpace ? t.LocalPosition() : t.Position();
}

void BasicTranslator::OnPhysicsStep() {
    if (m_targetPositions.empty()) return;
    engine::Transform& t = GetTransform();
    engine::Vec3 target = m_targetPositions[m_index];
    if (m_relative) target += m_startPosition;
    engine::Vec3 current = m_localSpace ? t.LocalPosition() : t.Position();

    engine::Vec3 toTarget = target - current;
    // The distance is squared, so the default 0.01 accepts a target within 0.1 units.
    bool reached = glm::dot(toTarget, toTarget) <= m_epsilon;
    if (!reached) {
        engine::Vec3 dirBefore = engine::SafeNormalize(toTarget);
        current += dirBefore * (m_speed * engine::Time::DeltaTime());
        engine::Vec3 remaining = target - current;
        // Passing the target flips the direction to it.
        reached = glm::dot(remaining, remaining) < m_epsilon ||
                  glm::dot(dirBefore, engine::SafeNormalize(remaining)) < 1.0f - m_epsilon;
    }
    if (reached) {
        current = target;
        m_index = (m_index + 1) % static_cast<int32_t>(m_targetPositions.size());
    }
    if (m_localSpace)
        t.SetLocalPosition(current);
    else
        t.SetPosition(current);
}

}  // namespace kit
