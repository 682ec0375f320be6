#pragma once
// Turns an animated character into a physics ragdoll on request and can put it back into its starting pose.
// It works on every active rigid body on its object and below it: kinematic while animated, handed to the
// physics world on the "ragdoll" layer with an impulse when the ragdoll starts (on the next physics step),
// and put back kinematic on the "no collision" layer, rotation first and position one step later, by a
// reset. The body list and the start poses are taken on the first frame, or at the first call that needs
// them if that comes sooner. Main thread only.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/content/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"

namespace kit {

class RagdollComponent : public engine::Component {
  public:
    /// Physics layer of the bodies while the ragdoll is active.
    std::string m_layerRagdoll = "Ragdoll";
    /// Physics layer of the bodies during and after a reset.
    std::string m_layerNoCollision = "NoCollision";
    /// Added to every force given to StartRagdoll.
    engine::Vec3 m_extraForce{0};

    /// The animator on the same object, found on the first frame.
    engine::Ref<engine::Animator> m_animator;
    /// World pose of each body on the first frame.
    std::vector<engine::Vec3> m_rigidbodyStartPositions;
    std::vector<engine::Quat> m_rigidbodyStartRotations;
    bool m_isResetting = false;
    engine::Vec3 m_pendingRagdollForce{0};
    bool m_isRagdollPending = false;

    static void Reflect(engine::TypeBuilder<RagdollComponent>& t) {
        t.Field("m_layerRagdoll", &RagdollComponent::m_layerRagdoll)
            .Field("m_layerNoCollision", &RagdollComponent::m_layerNoCollision)
            .Field("m_extraForce", &RagdollComponent::m_extraForce);
    }

    /// False (and nothing happens) when the ragdoll is already active; otherwise the ragdoll starts on the
    /// next physics step with `force` + m_extraForce as an impulse on every body.
    bool StartRagdoll(engine::Vec3 force);
    /// Starts the reset routine unless one is running.
    void ResetRagdoll();
    /// False without bodies; otherwise whether the first body's object is on m_layerRagdoll.
    bool IsRagdollActive() const;

    const std::vector<engine::Ref<engine::Rigidbody>>& Rigidbodies() const { return m_rigidbodies; }
    /// Replaces the bodies; their present poses become the ones a reset returns to.
    void SetRigidbodies(std::vector<engine::Ref<engine::Rigidbody>> bodies);

  protected:
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnDisable() override;

  private:
    void EnsureStarted();
    void RecordStartPoses();
    engine::Routine Reset();

    std::vector<engine::Ref<engine::Rigidbody>> m_rigidbodies;
    bool m_started = false;
};

}  // namespace kit
