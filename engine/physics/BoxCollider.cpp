/*
 * Registers the box collider component and describes its shape by unscaled centre and size.
 */
#include "engine/physics/BoxCollider.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::BoxCollider);

void BoxCollider::Describe(ShapeDesc& out) const {
    out = ShapeDesc{};
    out.kind = ShapeKind::Box;
    out.center = m_center;
    out.size = m_size;
}

}  // namespace engine
