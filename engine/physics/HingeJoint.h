#pragma once
// A hinge between this object's body and a connected body (or the world): the anchors stay together and
// the connected body turns only about m_axis, within [m_lowerLimit, m_upperLimit] degrees when m_useLimits.
// Knees and elbows of ragdolls, doors, flaps. Needs a body on this object or a connected one.
#include "engine/content/Reflection.h"
#include "engine/physics/Joint.h"

namespace engine {

class Rigidbody;

class HingeJoint : public Joint {
  public:
    /// The other end; empty: the hinge holds this body to the world.
    Ref<Rigidbody> m_connectedBody;
    Vec3 m_anchor{0};           ///< in this object's local space
    Vec3 m_connectedAnchor{0};  ///< in the connected body's local space, or world space without one
    Vec3 m_axis{1, 0, 0};       ///< in this object's local space
    bool m_useLimits = false;
    float m_lowerLimit = -90.0f;     ///< degrees
    float m_upperLimit = 90.0f;      ///< degrees
    bool m_enableCollision = false;  ///< whether the two bodies still collide with each other
    /// When set, the joint is centred where the connected body's rotation relative to this one is
    /// m_restRotation, instead of where the bodies are when the joint is built.
    bool m_useRestRotation = false;
    Quat m_restRotation{1, 0, 0, 0};
    /// Share of the anchors' gap closed in a step, 0 to 1; 0: the world's (0.2). Stiff for limbs that land
    /// hard, where the gap a landing opens must close before it shows.
    float m_anchorStiffness = 0.0f;

    static void Reflect(TypeBuilder<HingeJoint>& t) {
        t.Field("m_connectedBody", &HingeJoint::m_connectedBody)
            .Field("m_anchor", &HingeJoint::m_anchor)
            .Field("m_connectedAnchor", &HingeJoint::m_connectedAnchor)
            .Field("m_axis", &HingeJoint::m_axis)
            .Field("m_useLimits", &HingeJoint::m_useLimits)
            .Field("m_lowerLimit", &HingeJoint::m_lowerLimit)
            .Field("m_upperLimit", &HingeJoint::m_upperLimit)
            .Field("m_enableCollision", &HingeJoint::m_enableCollision)
            .Field("m_useRestRotation", &HingeJoint::m_useRestRotation)
            .Field("m_restRotation", &HingeJoint::m_restRotation)
            .Field("m_anchorStiffness", &HingeJoint::m_anchorStiffness);
    }

    void Describe(JointDesc& out) const override;
};

}  // namespace engine
