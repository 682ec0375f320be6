#pragma once
#include "engine/physics/Collider.h"

namespace engine {

/// The radius scales with the largest axis of the object's scale.
class SphereCollider : public Collider {
  public:
    Vec3 m_center{0};
    float m_radius = 0.5f;

    static void Reflect(TypeBuilder<SphereCollider>& t) {
        t.Base<Collider>()
            .Field("m_center", &SphereCollider::m_center)
            .Field("m_radius", &SphereCollider::m_radius);
    }
    void Describe(ShapeDesc& out) const override;
};

}  // namespace engine
