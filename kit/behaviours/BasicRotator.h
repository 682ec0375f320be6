#pragma once
// Spins its object at a constant rate of Euler degrees per second.
#include "engine/content/Reflection.h"
#include "engine/core/Transform.h"

namespace kit {

class BasicRotator : public engine::Component {
  public:
    engine::Vec3 m_anglesPerSecond{0, 90, 0};
    float m_speed = 1.0f;
    engine::Space m_space = engine::Space::Self;
    bool m_useUnscaledTime = false;
    /// Rotate in the physics step by its interval instead of every frame.
    bool m_usePhysicsStep = false;

    static void Reflect(engine::TypeBuilder<BasicRotator>& t) {
        t.Field("m_anglesPerSecond", &BasicRotator::m_anglesPerSecond)
            .Field("m_speed", &BasicRotator::m_speed)
            .Field("m_space", &BasicRotator::m_space)
            .Field("m_useUnscaledTime", &BasicRotator::m_useUnscaledTime)
            .Field("m_usePhysicsStep", &BasicRotator::m_usePhysicsStep);
    }

  protected:
    void OnUpdate() override;
    void OnPhysicsStep() override;

  private:
    void Turn(float dt);
};

}  // namespace kit
