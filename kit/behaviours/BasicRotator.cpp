/*
 * Turns the object by its rate times speed times the time step, from either the frame update or
 * the physics step as m_usePhysicsStep picks, so no turn is applied twice.
 */
#include "kit/behaviours/BasicRotator.h"

#include "engine/core/Time.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::BasicRotator);
ENGINE_REGISTER_ENUM(engine::Space, {{"Self", 0}, {"World", 1}});

void BasicRotator::Turn(float dt) {
    GetTransform().Rotate(m_anglesPerSecond * dt * m_speed, m_space);
}

void BasicRotator::OnUpdate() {
    if (m_usePhysicsStep) return;
    Turn(m_useUnscaledTime ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime());
}

void BasicRotator::OnPhysicsStep() {
    if (m_usePhysicsStep) Turn(engine::Time::DeltaTime());  // the step interval here
}

}  // namespace kit
