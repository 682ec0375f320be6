#pragma once
// A spring between this object's body (or, without one, a fixed point that follows this transform) and a
// connected body (or a fixed world point). It pulls when the anchors are farther apart than m_maxDistance
// and pushes when closer than m_minDistance. It is integrated implicitly, so stiff springs stay stable at
// large steps: a 100 kg load with spring = weight / 0.01 and damper = 0.8 * spring holds at 50 Hz.
#include "engine/content/Reflection.h"
#include "engine/physics/Joint.h"

namespace engine {

class Rigidbody;

class SpringJoint : public Joint {
  public:
    /// The other end; empty: m_connectedAnchor is a fixed world point.
    Ref<Rigidbody> m_connectedBody;
    Vec3 m_anchor{0};           ///< in this object's local space
    Vec3 m_connectedAnchor{0};  ///< in the connected body's local space, or world space without one
    float m_spring = 10.0f;     ///< newtons per metre beyond the free range
    float m_damper = 0.2f;      ///< newton-seconds per metre
    float m_minDistance = 0.0f;
    float m_maxDistance = 0.0f;

    static void Reflect(TypeBuilder<SpringJoint>& t) {
        t.Field("m_connectedBody", &SpringJoint::m_connectedBody)
            .Field("m_anchor", &SpringJoint::m_anchor)
            .Field("m_connectedAnchor", &SpringJoint::m_connectedAnchor)
            .Field("m_spring", &SpringJoint::m_spring)
            .Field("m_damper", &SpringJoint::m_damper)
            .Field("m_minDistance", &SpringJoint::m_minDistance)
            .Field("m_maxDistance", &SpringJoint::m_maxDistance);
    }

    /// World positions of the two anchors.
    Vec3 WorldAnchor() const;
    Vec3 WorldConnectedAnchor() const;
    void Describe(JointDesc& out) const override;
};

}  // namespace engine
