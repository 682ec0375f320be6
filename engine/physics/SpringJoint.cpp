/*
 * Turns the spring's fields into the joint description the world reads before every step. A
 * connected body that can be used is passed as its id with a local anchor, otherwise that end
 * becomes a null id with a world-space anchor.
 */
#include "engine/physics/SpringJoint.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::SpringJoint);

Vec3 SpringJoint::WorldAnchor() const {
    return GetTransform().TransformPoint(m_anchor);
}

Vec3 SpringJoint::WorldConnectedAnchor() const {
    if (Rigidbody* body = m_connectedBody.Get())
        return body->GetTransform().TransformPoint(m_connectedAnchor);
    return m_connectedAnchor;
}

void SpringJoint::Describe(JointDesc& out) const {
    out = JointDesc{};
    out.kind = JointKind::Spring;
    // A side whose body is missing or switched off is an immovable point where its anchor is now.
    Rigidbody* own = OwnBody();
    out.bodyA = own ? own->Id() : BodyId{};
    out.anchorA = own ? m_anchor : WorldAnchor();
    Rigidbody* other = m_connectedBody.Get();
    // A connected body can exist with a null id; its end is then pinned where its transform puts
    // the anchor.
    bool otherUsable = other && other->Id();
    out.bodyB = otherUsable ? other->Id() : BodyId{};
    out.anchorB = otherUsable ? m_connectedAnchor : WorldConnectedAnchor();
    out.spring = m_spring;
    out.damper = m_damper;
    out.minDistance = m_minDistance;
    out.maxDistance = m_maxDistance;
}

}  // namespace engine
