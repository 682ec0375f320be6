#pragma once
// Moves its object around a circle with a bob; the render demo uses it to show a trail.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class DemoMover : public Component {
  public:
    Vec3 m_center{0, 1, 0};
    float m_radius = 2.0f;
    /// Degrees per second around the circle.
    float m_speed = 90.0f;
    float m_bobHeight = 0.3f;
    float m_bobSpeed = 2.0f;
    /// Starting angle in degrees.
    float m_phase = 0.0f;

    static void Reflect(TypeBuilder<DemoMover>& t);

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    void Place();
    float m_elapsed = 0;
};

}  // namespace engine
