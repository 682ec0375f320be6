#pragma once
// The death ragdoll of a character. While it lives the character is animated and its limb bodies follow the
// bones kinematically; Kill() hands those bodies to the physics world once, keeping the pose of that frame
// and the limbs' current velocities, and switches the animator off. Main thread only.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/content/Reflection.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"

namespace kit {

class RagdollPuppet : public engine::Component {
  public:
    /// The animator the puppet silences on death; the first one on the object or below it when unset.
    engine::Ref<engine::Animator> m_animator;
    /// Physics layer the limbs move to when the puppet dies.
    std::string m_deadLayer = "Ragdoll";

    static void Reflect(engine::TypeBuilder<RagdollPuppet>& t) {
        t.Field("m_animator", &RagdollPuppet::m_animator).Field("m_deadLayer", &RagdollPuppet::m_deadLayer);
    }

    /// Switches from animation to the bodies. A second call does nothing.
    void Kill();
    bool IsDead() const { return m_dead; }
    /// Every limb body below the puppet, in tree order.
    std::vector<engine::Rigidbody*> Rigidbodies() const;

  private:
    bool m_dead = false;
};

}  // namespace kit
