/*
 * Registers the capsule component and writes its fields, unscaled and unclamped, over a freshly
 * reset shape description.
 */
#include "engine/physics/CapsuleCollider.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::CapsuleCollider);

void CapsuleCollider::Describe(ShapeDesc& out) const {
    out = ShapeDesc{};
    out.kind = ShapeKind::Capsule;
    out.center = m_center;
    out.radius = m_radius;
    out.height = m_height;
    out.direction = m_direction;
}

}  // namespace engine
