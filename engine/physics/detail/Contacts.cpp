// Contacts: tagging each new contact point with its two colliders and their combined material (a Bullet
// callback), gathering this step's touching pairs from the manifolds, and delivering enter and exit hooks
// after the step. Pair bookkeeping is the ContactTracker's; this file only feeds it and turns its events
// into hooks. Delivery resolves every collider by id before each hook, so hooks may destroy, deactivate or
// add anything. Main thread only.
#include <algorithm>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine::physics_detail {

namespace {

// Gives null for a null object or one without a user pointer, so callers must test the result.
WorldImpl* WorldOf(const btCollisionObject* o) {
    return o ? static_cast<WorldImpl*>(o->getUserPointer()) : nullptr;
}

/// The collider slot a Bullet shape or object stands for: the shape's own collider, else the object's.
int ColliderSlotOf(WorldImpl& w, const btCollisionShape* shape, const btCollisionObject* object) {
    // Zero means no collider and Bullet's default user index is -1, so only a positive index names
    // a slot. For a compound, the shape passed in is the child that was hit, which lets each part
    // of a body resolve to its own collider.
    if (shape && shape->getUserIndex() > 0) return shape->getUserIndex();
    if (!object) return 0;
    if (object->getUserIndex2() == kColliderObject) return object->getUserIndex();
    if (object->getUserIndex2() == kBodyObject) {
        // A body object's index is a body slot, not a collider slot, so the body's first collider
        // stands for the whole.
        BodyRec* b = w.LiveBody(static_cast<uint32_t>(object->getUserIndex()));
        if (b && !b->colliders.empty()) return static_cast<int>(b->colliders.front());
    }
    return 0;
}

// Per contact point, once when it appears: tag it with the two colliders and combine their materials.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
    WorldImpl* world = WorldOf(w0->getCollisionObject());
    if (!world || world != WorldOf(w1->getCollisionObject())) {
        // Zero tags the point as belonging to no collider, and FillContact skips such points.
        cp.m_index0 = cp.m_index1 = 0;
        return true;
    }
    int c0 = ColliderSlotOf(*world, w0->getCollisionShape(), w0->getCollisionObject());
    int c1 = ColliderSlotOf(*world, w1->getCollisionShape(), w1->getCollisionObject());
    cp.m_index0 = c0;
    cp.m_index1 = c1;
    // A collider that is gone or has no material of its own combines as the default one. The
    // results replace the friction and restitution Bullet worked out for the point.
    const PhysicMaterial& d = PhysicMaterial::Default();
    const ColliderRec* r0 = world->LiveCollider(c0);
    const ColliderRec* r1 = world->LiveCollider(c1);
    const PhysicMaterial& m0 = r0 && r0->material ? *r0->material : d;
    const PhysicMaterial& m1 = r1 && r1->material ? *r1->material : d;
    cp.m_combinedFriction = PhysicMaterial::Combine(m0.m_dynamicFriction, m0.m_frictionCombine,
                                                    m1.m_dynamicFriction, m1.m_frictionCombine);
    cp.m_combinedRestitution =
        PhysicMaterial::Combine(m0.m_bounciness, m0.m_bounceCombine, m1.m_bounciness, m1.m_bounceCombine);
    return true;
}

// Parts of one body may sit on different layers: the broadphase sees their union, this sees each part.
bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
    int la = a ? a->getUserIndex2() : -1;
    int lb = b ? b->getUserIndex2() : -1;
    // A negative layer means the shape was never tagged (Bullet's default is -1), and such a pair
    // is let through rather than filtered.
    if (la < 0 || lb < 0) return true;
    return LayerMatrix::Global().Collides(la, lb);
}

}  // namespace

// These are Bullet globals shared by every world in the process, so they are set once, by the
// static's initialiser, however often this is called. That is also why OnContactAdded has to find
// its world through the objects. A body must stay slow for one second before it may fall asleep.
void InstallCallbacks() {
    static const bool s_installed [[maybe_unused]] = [] {
        gContactAddedCallback = &OnContactAdded;
        gCompoundChildShapePairCallback = &ChildPairAllowed;
        gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
        gDeactivationTime = 1.0f;
        return true;
    }();
}

// Undoes PackPair: 0x0000000300000007 gives slot 7, generation 3. The packed form leaves out the
// world, so this world's serial is filled in. The result is null once the collider is gone, which
// is how the tracker's live test works.
ColliderRec* WorldImpl::Unpack(uint64_t packed) {
    ColliderId id;
    id.index = SlotOf(packed);
    id.generation = static_cast<uint32_t>(packed >> 32);
    id.world = serial;
    return FindCollider(id);
}

// A collider has either an object of its own or a share in its body's object. With neither the
// result is null, and a missing pair then counts as not asleep.
const btCollisionObject* WorldImpl::ObjectOf(const ColliderRec& r) const {
    if (r.object) return r.object.get();
    if (r.inBody && r.body) return const_cast<WorldImpl*>(this)->B(r.body).body.get();
    return nullptr;
}

Vec3 WorldImpl::VelocityOf(const ColliderRec& r) const {
    if (r.body) {
        const BodyRec& b = const_cast<WorldImpl*>(this)->B(r.body);
        // A dynamic body reports the velocity stored before the step, because the solve overwrites
        // its current one with the result of the impact. A kinematic body is not changed by the
        // solve, so its current velocity serves.
        if (b.body && !b.desc.kinematic) return b.preStepVelocity;
        if (b.body) return ToVec(b.body->getLinearVelocity());
    }
    if (r.object) return ToVec(r.object->getLinearVelocity());
    return Vec3(0);
}

void WorldImpl::CollectContacts() {
    pairsNow.clear();
    int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int n = m->getNumContacts();
        if (n == 0) continue;
        // A speculative pair's points may still be a gap apart: those do not touch yet.
        float touching = IsSpeculative(m->getBody0()) || IsSpeculative(m->getBody1())
                             ? gContactBreakingThreshold
                             : BT_LARGE_FLOAT;
        int last0 = -1, last1 = -1;
        for (int p = 0; p < n; ++p) {
            const btManifoldPoint& cp = m->getContactPoint(p);
            if (cp.getDistance() > touching) continue;
            // A manifold's points nearly always share one pair of colliders: look it up once.
            if (cp.m_index0 == last0 && cp.m_index1 == last1) continue;
            // Remembered before the lookup, so a run of points with dead colliders is skipped as
            // well. Only the previous pair is kept: points tagged A, B, A push A twice, and the
            // tracker removes the duplicate.
            last0 = cp.m_index0;
            last1 = cp.m_index1;
            ColliderRec* ra = LiveCollider(cp.m_index0);
            ColliderRec* rb = LiveCollider(cp.m_index1);
            if (!ra || !rb || ra == rb) continue;
            // The manifold index i holds only while the dispatcher's list is unchanged, so
            // FillContact uses it further down in this same call.
            pairsNow.push_back({Pack(*ra), Pack(*rb), ra->trigger || rb->trigger, i});
        }
    }
    pending.clear();
    tracker.Update(
        pairsNow, [this](uint64_t packed) { return Unpack(packed) != nullptr; },
        [this](const TrackedPair& t) {
            // Update asks whether both ids are live before it asks this, so neither lookup can
            // give null here.
            ColliderRec* ra = Unpack(t.a);
            ColliderRec* rb = Unpack(t.b);
            const btCollisionObject* oa = ObjectOf(*ra);
            const btCollisionObject* ob = ObjectOf(*rb);
            // Sleep alone does not keep a pair: if either collider's trigger flag or the layer
            // matrix has changed since, the pair ends although both sides rest.
            return oa && ob && !oa->isActive() && !ob->isActive() &&
                   (ra->trigger || rb->trigger) == t.trigger &&
                   LayerMatrix::Global().Collides(ra->layer, rb->layer);
        },
        pending);
    for (PendingContact& e : pending) {
        // The tracker emits no event for a collider that no longer exists, so both records are
        // there. Velocities are taken now because hooks run later and may change or destroy the
        // bodies.
        ColliderRec* ra = Unpack(e.a);
        ColliderRec* rb = Unpack(e.b);
        e.velocityA = VelocityOf(*ra);
        e.velocityB = VelocityOf(*rb);
        // Only a contact enter gets points; exits and trigger events leave the list empty.
        if (e.type == ContactEvent::ContactEnter) FillContact(e, e.manifold);
    }
}

void WorldImpl::FillContact(PendingContact& e, int manifold) {
    if (manifold < 0 || manifold >= dispatcher.getNumManifolds()) return;
    uint32_t ia = SlotOf(e.a), ib = SlotOf(e.b);
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(manifold);
    for (int p = 0; p < m->getNumContacts(); ++p) {
        const btManifoldPoint& cp = m->getContactPoint(p);
        uint32_t p0 = static_cast<uint32_t>(cp.m_index0), p1 = static_cast<uint32_t>(cp.m_index1);
        if (cp.m_index0 <= 0 || cp.m_index1 <= 0) continue;
        // The tracker orders a pair by slot while the manifold keeps its own order, so both ways
        // round must match. With tags 9 and 4 and e.a in slot 4, p0 equals ib and the normal is
        // flipped to point towards a.
        if (!((p0 == ia && p1 == ib) || (p0 == ib && p1 == ia))) continue;
        ContactPoint point;
        // The two surfaces' points differ by the separation, so the midpoint favours neither side.
        point.point = ToVec((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f);
        // Bullet's normal points from the manifold's second object to its first.
        point.normal = ToVec(p0 == ia ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
        point.separation = cp.getDistance();
        e.points.push_back(point);
    }
}

bool WorldImpl::Usable(uint64_t packed) {
    ColliderRec* r = Unpack(packed);
    if (!r || !r->component) return false;
    Collider* c = r->component;
    // The id is tested first: the component pointer may outlive its object and must not be
    // followed until IsAlive has passed.
    return Object::IsAlive(r->componentId) && c->IsActiveAndEnabled() && !c->IsDestroyRequested() &&
           !c->GetGameObject().IsDestroyRequested();
}

void WorldImpl::Deliver() {
    if (pending.empty()) return;
    // Both lists keep their buffers from step to step: delivery allocates nothing once they have grown.
    std::vector<PendingContact>& batch = deliverBatch;
    // Swapping leaves pending empty, so the loop walks a list that later additions to pending
    // cannot touch.
    batch.swap(pending);
    delivering = true;
    for (PendingContact& e : batch) {
        for (int side = 0; side < 2; ++side) {
            uint64_t selfKey = side == 0 ? e.a : e.b;
            uint64_t otherKey = side == 0 ? e.b : e.a;
            // Tested again for each side, since the hooks run for a may have removed either
            // collider before b's turn.
            if (!Usable(selfKey) || !Usable(otherKey)) continue;
            ColliderRec* self = Unpack(selfKey);
            ColliderRec* other = Unpack(otherKey);
            Collider* selfCollider = self->component;
            Collider* otherCollider = other->component;
            GameObject& selfObject = selfCollider->GetGameObject();
            Rigidbody* selfBody = self->body ? B(self->body).component : nullptr;
            Rigidbody* otherBody = other->body ? B(other->body).component : nullptr;

            // A snapshot of references, because a hook may add or destroy components while the
            // list is being walked.
            receivers.clear();
            for (auto& c : selfObject.Components()) receivers.emplace_back(c.get());
            // A collider on a child object also reports to the object holding its body. The
            // address test keeps a body on the same object from receiving each hook twice.
            if (selfBody && &selfBody->GetGameObject() != &selfObject)
                for (auto& c : selfBody->GetGameObject().Components()) receivers.emplace_back(c.get());

            bool trigger = e.type == ContactEvent::TriggerEnter || e.type == ContactEvent::TriggerExit;
            Collision collision;
            if (!trigger) {
                collision.collider.Reset(otherCollider);
                collision.gameObject.Reset(&otherCollider->GetGameObject());
                collision.rigidbody.Reset(otherBody);
                collision.thisCollider.Reset(selfCollider);
                collision.contacts = e.points;
                // Points are stored with normals towards a, so b's view is flipped. This works on
                // the collision's own copy and leaves the event's points as they were.
                if (side == 1)
                    for (ContactPoint& p : collision.contacts) p.normal = -p.normal;
                // The other side's velocity less one's own: with a moving at 3 along x and b at
                // rest, a is told -3 and b is told 3.
                collision.relativeVelocity =
                    side == 0 ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
            }
            Ref<Collider> otherRef(otherCollider);
            for (auto& ref : receivers) {
                Component* c = ref.Get();
                // An earlier hook may have destroyed or disabled this receiver; the others still
                // get their call.
                if (!c || !c->IsActiveAndEnabled() || c->IsDestroyRequested()) continue;
                // A hook before us may have switched either collider off or destroyed it.
                if (!Usable(e.a) || !Usable(e.b)) break;
                Collider* o = otherRef.Get();
                if (!o) break;
                switch (e.type) {
                    case ContactEvent::ContactEnter:
                        ComponentHooks::ContactEnter(*c, collision);
                        break;
                    case ContactEvent::ContactExit:
                        ComponentHooks::ContactExit(*c, collision);
                        break;
                    case ContactEvent::TriggerEnter:
                        ComponentHooks::TriggerEnter(*c, *o);
                        break;
                    case ContactEvent::TriggerExit:
                        ComponentHooks::TriggerExit(*c, *o);
                        break;
                }
            }
        }
    }
    delivering = false;
    batch.clear();
    receivers.clear();
}

}  // namespace engine::physics_detail
