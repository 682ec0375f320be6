#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
  public:
    Vec3 m_center{0};  ///< in the object's local space
    Vec3 m_size{1};    ///< full size on each local axis, before the object's scale

    static void Reflect(TypeBuilder<BoxCollider>& t) {
        t.Base<Collider>().Field("m_center", &BoxCollider::m_center).Field("m_size", &BoxCollider::m_size);
    }
    void Describe(ShapeDesc& out) const override;
};

}  // namespace engine
