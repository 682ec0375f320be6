#pragma once
// Circles its object around a pivot's position about a world axis.
#include "engine/content/Reflection.h"

namespace kit {

class OrbitMovement : public engine::Component {
  public:
    engine::Ref<engine::GameObject> m_pivot;
    engine::Vec3 m_rotationAxis{0, 1, 0};
    float m_speed = 50.0f;  ///< degrees per second
    bool m_unscaledTime = false;

    static void Reflect(engine::TypeBuilder<OrbitMovement>& t) {
        t.Field("m_pivot", &OrbitMovement::m_pivot)
            .Field("m_rotationAxis", &OrbitMovement::m_rotationAxis)
            .Field("m_speed", &OrbitMovement::m_speed)
            .Field("m_unscaledTime", &OrbitMovement::m_unscaledTime);
    }

  protected:
    void OnUpdate() override;
};

}  // namespace kit
