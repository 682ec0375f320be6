/*
 * Ties a joint's life in the physics world to the component being enabled, keeping the id that
 * creation returns so that disabling destroys the same joint.
 */
#include "engine/physics/Joint.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void Joint::OnEnable() {
    if (auto* w = PhysicsWorld::Of(GetScene())) m_id = w->CreateJoint(*this);
}

void Joint::OnDisable() {
    if (auto* w = PhysicsWorld::Of(GetScene())) w->DestroyJoint(m_id);
    m_id = {};
}

Rigidbody* Joint::OwnBody() const {
    Rigidbody* body = GetGameObject().GetComponent<Rigidbody>();
    return body && body->Id() ? body : nullptr;
}

}  // namespace engine
