#include "engine/physics/SpringJoint.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::SpringJoint);

void SpringJoint::OnEnable() {
    if (auto* w = PhysicsWorld::Of(GetScene())) w->AddJoint(*this);
}

void SpringJoint::OnDisable() {
    if (auto* w = PhysicsWorld::Of(GetScene())) w->RemoveJoint(*this);
}

Vec3 SpringJoint::WorldAnchor() const {
    return GetTransform().TransformPoint(m_anchor);
}

Vec3 SpringJoint::WorldConnectedAnchor() const {
    if (Rigidbody* body = m_connectedBody.Get())
        return body->GetTransform().TransformPoint(m_connectedAnchor);
    return m_connectedAnchor;
}

}  // namespace engine
