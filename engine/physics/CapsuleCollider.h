#pragma once
#include "engine/physics/Collider.h"

namespace engine {

/// A capsule along one local axis. The length scales with that axis of the object's scale, the radius
/// with the larger of the other two.
class CapsuleCollider : public Collider {
  public:
    Vec3 m_center{0};
    float m_radius = 0.5f;
    float m_height = 2.0f;  ///< full length, end caps included; never less than twice the radius
    int m_direction = 1;    ///< 0 X, 1 Y, 2 Z

    static void Reflect(TypeBuilder<CapsuleCollider>& t) {
        t.Base<Collider>()
            .Field("m_center", &CapsuleCollider::m_center)
            .Field("m_radius", &CapsuleCollider::m_radius)
            .Field("m_height", &CapsuleCollider::m_height)
            .Field("m_direction", &CapsuleCollider::m_direction);
    }
    void Describe(ShapeDesc& out) const override;
};

}  // namespace engine
