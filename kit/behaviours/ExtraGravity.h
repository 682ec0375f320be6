#pragma once
// Pulls its rigid body down harder than world gravity: a constant extra force, so heavier bodies feel less.
#include "engine/content/Reflection.h"
#include "engine/physics/Rigidbody.h"

namespace kit {

class ExtraGravity : public engine::Component {
  public:
    float m_gravity = 10.0f;  ///< newtons, downwards

    static void Reflect(engine::TypeBuilder<ExtraGravity>& t) {
        t.Field("m_gravity", &ExtraGravity::m_gravity);
    }

  protected:
    void OnPhysicsStep() override;
};

}  // namespace kit
