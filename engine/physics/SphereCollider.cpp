/*
 * Supplies a sphere's shape description, resetting it first so unused fields compare equal between
 * reads.
 */
#include "engine/physics/SphereCollider.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::SphereCollider);

void SphereCollider::Describe(ShapeDesc& out) const {
    out = ShapeDesc{};
    out.kind = ShapeKind::Sphere;
    out.center = m_center;
    out.radius = m_radius;
}

}  // namespace engine
