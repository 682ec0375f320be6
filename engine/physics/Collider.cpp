#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

void Collider::OnEnable() {
    m_world = PhysicsWorld::Of(GetScene());
    if (m_world) m_id = m_world->AddCollider(*this);
}

void Collider::OnDisable() {
    if (m_world) m_world->RemoveCollider(m_id);
    m_world = nullptr;
    m_id = {};
}

const PhysicMaterial& Collider::Material() const {
    if (m_sharedMaterial) return *m_sharedMaterial;
    if (auto m = m_material.Get()) return *m;
    return PhysicMaterial::Default();
}

Rigidbody* Collider::AttachedRigidbody() const {
    const ColliderRec* r = FindCollider(m_id);
    if (r && r->body) {
        const BodyRec& b = BodySlots()[r->body];
        if (b.live) return b.component;
    }
    // Not synced yet: the nearest enabled body above, which is what the world will pick.
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        if (auto* rb = t->GetGameObject().GetComponent<Rigidbody>(); rb && rb->IsActiveAndEnabled())
            return rb;
    return nullptr;
}

Bounds Collider::GetBounds() const {
    const ColliderRec* r = FindCollider(m_id);
    const btCollisionObject* object = nullptr;
    if (r && r->object) object = r->object.get();
    if (r && r->inBody && r->body) object = BodySlots()[r->body].body.get();
    if (!r || !object || !r->shape) return Bounds{GetTransform().Position(), Vec3(0)};
    btTransform pose = object->getWorldTransform();
    if (r->inBody) {
        const BodyRec& b = BodySlots()[r->body];
        pose = pose * b.com.inverse() * r->relative;
    }
    btVector3 mn, mx;
    r->shape->getAabb(pose, mn, mx);
    return Bounds::FromMinMax(ToVec(mn), ToVec(mx));
}

GameObject* RaycastHit::GetGameObject() const {
    Collider* c = collider.Get();
    return c ? &c->GetGameObject() : nullptr;
}

}  // namespace engine
