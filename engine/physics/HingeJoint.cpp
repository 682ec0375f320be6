/*
 * Turns the editable fields of two joint components into the JointDesc the physics world builds
 * from. Both Describe methods reset the description, set its kind, let a shared template fill in
 * the two ends, then convert their own limits from degrees to radians.
 */
#include "engine/physics/HingeJoint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::HingeJoint);
ENGINE_REGISTER_COMPONENT(engine::ConeTwistJoint);

namespace {

constexpr float kDegToRad = kPi / 180.0f;

/// The shared part of the constrained joints: bodies, anchors, axis. A side whose body is missing or
/// switched off is the world, at the anchor's present world point.
template <class J>
void DescribeEnds(const J& joint, Rigidbody* own, JointDesc& out) {
    out.bodyA = own ? own->Id() : BodyId{};
    const Transform& t = joint.GetTransform();
    out.anchorA = own ? joint.m_anchor : t.TransformPoint(joint.m_anchor);
    out.axis = own ? joint.m_axis : t.TransformDirection(joint.m_axis);
    Rigidbody* other = joint.m_connectedBody.Get();
    bool usable = other && other->Id();
    out.bodyB = usable ? other->Id() : BodyId{};
    // With no connected body set, the anchor is already a world point. With one that has no id, it
    // is still in that object's local space and has to be transformed.
    out.anchorB = usable || !other ? joint.m_connectedAnchor
                                   : other->GetTransform().TransformPoint(joint.m_connectedAnchor);
    out.collideConnected = joint.m_enableCollision;
    out.hasRestRotation = joint.m_useRestRotation;
    // Copied only when in use, so editing an unused rest rotation leaves the description equal and
    // causes no rebuild.
    if (joint.m_useRestRotation) out.restRotation = joint.m_restRotation;
    // std::clamp would let NaN through, so a non-finite value becomes 0, which selects the world's
    // stiffness; 1.5 becomes 1.
    out.anchorStiffness =
        std::isfinite(joint.m_anchorStiffness) ? std::clamp(joint.m_anchorStiffness, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

void HingeJoint::Describe(JointDesc& out) const {
    out = JointDesc{};
    out.kind = JointKind::Hinge;
    DescribeEnds(*this, OwnBody(), out);
    // Without limits the JointDesc defaults stay: lower 1 above upper -1, which means unlimited.
    if (m_useLimits) {
        out.lowerLimit = m_lowerLimit * kDegToRad;
        out.upperLimit = m_upperLimit * kDegToRad;
    }
}

void ConeTwistJoint::Describe(JointDesc& out) const {
    out = JointDesc{};
    out.kind = JointKind::ConeTwist;
    DescribeEnds(*this, OwnBody(), out);
    out.swingLimit = m_swingLimit * kDegToRad;
    out.twistLimit = m_twistLimit * kDegToRad;
}

}  // namespace engine
