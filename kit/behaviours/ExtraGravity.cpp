/*
 * Adds a downward force each physics step, and does nothing without a rigid body.
 */
#include "kit/behaviours/ExtraGravity.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::ExtraGravity);

void ExtraGravity::OnPhysicsStep() {
    if (auto* body = GetComponent<engine::Rigidbody>())
        body->AddForce({0, -m_gravity, 0}, engine::ForceMode::Force);
}

}  // namespace kit
