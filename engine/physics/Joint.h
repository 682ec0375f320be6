#pragma once
// Base of the joint components. A joint joins this object's body (or, without one, a fixed point that
// follows this transform) to a connected body (or a fixed world point). The world reads Describe before
// every step and rebuilds what changed, so fields may be edited at any time.
#include "engine/core/Component.h"
#include "engine/physics/JointDesc.h"
#include "engine/physics/PhysicsIds.h"

namespace engine {

class Rigidbody;

namespace physics_detail {
struct WorldImpl;
}

class Joint : public Component {
  public:
    /// Fills the description the world builds the joint from.
    virtual void Describe(JointDesc& out) const = 0;
    JointId Id() const { return m_id; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    /// This object's body while the world has it (enabled), else null: for Describe.
    Rigidbody* OwnBody() const;

  private:
    friend struct physics_detail::WorldImpl;
    JointId m_id;
};

}  // namespace engine
