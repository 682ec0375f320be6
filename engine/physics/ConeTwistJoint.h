#pragma once
// A ball joint with limits between this object's body and a connected body (or the world): the anchors
// stay together, m_axis of the connected body stays within m_swingLimit degrees of this body's, and it
// twists about that axis by at most m_twistLimit degrees. Shoulders, hips and necks of ragdolls; links of
// ropes and chains. Needs a body on this object or a connected one.
#include "engine/content/Reflection.h"
#include "engine/physics/Joint.h"

namespace engine {

class Rigidbody;

class ConeTwistJoint : public Joint {
  public:
    /// The other end; empty: the joint holds this body to the world.
    Ref<Rigidbody> m_connectedBody;
    Vec3 m_anchor{0};                ///< in this object's local space
    Vec3 m_connectedAnchor{0};       ///< in the connected body's local space, or world space without one
    Vec3 m_axis{1, 0, 0};            ///< the twist axis, in this object's local space
    float m_swingLimit = 45.0f;      ///< degrees, 0 to 180
    float m_twistLimit = 30.0f;      ///< degrees, 0 to 180
    bool m_enableCollision = false;  ///< whether the two bodies still collide with each other
    /// When set, the joint is centred where the connected body's rotation relative to this one is
    /// m_restRotation, instead of where the bodies are when the joint is built.
    bool m_useRestRotation = false;
    Quat m_restRotation{1, 0, 0, 0};
    /// Share of the anchors' gap closed in a step, 0 to 1; 0: the world's (0.2). Stiff for limbs that land
    /// hard, where the gap a landing opens must close before it shows.
    float m_anchorStiffness = 0.0f;

    static void Reflect(TypeBuilder<ConeTwistJoint>& t) {
        t.Field("m_connectedBody", &ConeTwistJoint::m_connectedBody)
            .Field("m_anchor", &ConeTwistJoint::m_anchor)
            .Field("m_connectedAnchor", &ConeTwistJoint::m_connectedAnchor)
            .Field("m_axis", &ConeTwistJoint::m_axis)
            .Field("m_swingLimit", &ConeTwistJoint::m_swingLimit)
            .Field("m_twistLimit", &ConeTwistJoint::m_twistLimit)
            .Field("m_enableCollision", &ConeTwistJoint::m_enableCollision)
            .Field("m_useRestRotation", &ConeTwistJoint::m_useRestRotation)
            .Field("m_restRotation", &ConeTwistJoint::m_restRotation)
            .Field("m_anchorStiffness", &ConeTwistJoint::m_anchorStiffness);
    }

    void Describe(JointDesc& out) const override;
};

}  // namespace engine
