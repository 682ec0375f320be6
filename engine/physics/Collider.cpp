/*
 * Ties a collider to its scene's physics world: enabling creates an entry there and keeps its id,
 * disabling destroys it. Queries for the body and the bounds ask the world first and fall back to
 * the transform while it has no answer.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void Collider::OnEnable() {
    // A scene may have no world; the collider then stays unregistered.
    m_world = PhysicsWorld::Of(GetScene());
    if (m_world) m_id = m_world->CreateCollider(*this);
}

void Collider::OnDisable() {
    if (m_world) m_world->DestroyCollider(m_id);
    // Clearing both sends later queries to the transform fallback.
    m_world = nullptr;
    m_id = {};
}

const PhysicMaterial& Collider::Material() const {
    if (m_sharedMaterial) return *m_sharedMaterial;
    if (auto m = m_material.Get()) return *m;
    return PhysicMaterial::Default();
}

Rigidbody* Collider::AttachedRigidbody() const {
    if (m_world && m_id)
        if (Rigidbody* body = m_world->GetColliderBody(m_id)) return body;
    // Not synced yet: the nearest enabled body above, which is what the world will pick.
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        if (auto* rb = t->GetGameObject().GetComponent<Rigidbody>(); rb && rb->IsActiveAndEnabled())
            return rb;
    return nullptr;
}

Bounds Collider::GetBounds() const {
    Bounds b;
    if (m_world && m_id && m_world->GetColliderBounds(m_id, b)) return b;
    return Bounds{GetTransform().Position(), Vec3(0)};
}

GameObject* RaycastHit::GetGameObject() const {
    Collider* c = collider.Get();
    return c ? &c->GetGameObject() : nullptr;
}

}  // namespace engine
