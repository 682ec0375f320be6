/*
 * Each frame turns the object around the pivot's current position by speed times frame time, and
 * leaves it alone without a pivot.
 */
#include "kit/behaviours/OrbitMovement.h"

#include "engine/core/Time.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::OrbitMovement);

void OrbitMovement::OnUpdate() {
    engine::GameObject* pivot = m_pivot.Get();
    if (!pivot) return;
    float dt = m_unscaledTime ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
    GetTransform().RotateAround(pivot->GetTransform().Position(), m_rotationAxis, m_speed * dt);
}

}  // namespace kit
