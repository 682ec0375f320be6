// The per-id calls of PhysicsWorld. Every call resolves its id against this world's pools: a null id is
// quietly nothing, a foreign or stale id is a programmer error that is logged (once per call site) and
// answered with a safe value. Getters bring the body up to date first, so a body added this frame answers.
#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

using namespace physics_detail;

namespace {

// The null test comes first so that a null id fails without a log line; only a non-null id that
// was not found reaches the check.
template <class Id>
bool Known(bool found, Id id) {
    if (!id) return false;
    return ENGINE_CHECK(found, "physics id of another world, or of a removed record");
}

}  // namespace

// A body that is built and up to date is used as found; only one that needs a sync (which may drop its
// record) is looked up again after it.
#define BODY_OR(value)                                                                                  \
    BodyRec* rec = m_impl->FindBody(id);                                                                \
    if (!Known(rec != nullptr, id)) return value;                                                       \
    btRigidBody* body = rec->body && !rec->dirty && !m_impl->topologyDirty ? rec->body.get() : nullptr; \
    if (!body) {                                                                                        \
        body = m_impl->EnsureBody(id);                                                                  \
        rec = m_impl->FindBody(id);                                                                     \
    }                                                                                                   \
    if (!body || !rec) return value

BodyId PhysicsWorld::CreateBody(Rigidbody& owner) {
    return m_impl->AddBody(owner);
}

void PhysicsWorld::DestroyBody(BodyId id) {
    // Looks the record up directly instead of using BODY_OR, so a body is not built just to be
    // removed.
    if (!Known(m_impl->FindBody(id) != nullptr, id)) return;
    m_impl->RemoveBody(id);
}

// Skips Known on purpose: asking about a stale id is a legitimate question here and must not be
// logged.
bool PhysicsWorld::IsValid(BodyId id) const {
    return m_impl->FindBody(id) != nullptr;
}

void PhysicsWorld::SetBodyDesc(BodyId id, const BodyDesc& desc) {
    // The empty argument makes the macro's early exits plain returns. Pending changes are synced
    // before the description is applied.
    BODY_OR();
    m_impl->ApplyDesc(*rec, desc);
}

Vec3 PhysicsWorld::GetVelocity(BodyId id) {
    BODY_OR(Vec3(0));
    return ToVec(body->getLinearVelocity());
}

void PhysicsWorld::SetVelocity(BodyId id, Vec3 velocity) {
    BODY_OR();
    if (rec->desc.kinematic) return;
    body->setLinearVelocity(ToBt(velocity));
    // Bullet does not integrate a sleeping body, so a new velocity has to wake it. Setting zero
    // leaves a sleeping body asleep.
    if (velocity != Vec3(0)) body->activate(true);
}

Vec3 PhysicsWorld::GetAngularVelocity(BodyId id) {
    BODY_OR(Vec3(0));
    return ToVec(body->getAngularVelocity());
}

void PhysicsWorld::SetAngularVelocity(BodyId id, Vec3 velocity) {
    BODY_OR();
    if (rec->desc.kinematic) return;
    body->setAngularVelocity(ToBt(velocity));
    if (velocity != Vec3(0)) body->activate(true);
}

Vec3 PhysicsWorld::GetPointVelocity(BodyId id, Vec3 worldPoint) {
    BODY_OR(Vec3(0));
    // Bullet expects the offset from the centre of mass in world axes and returns v + w x r. With
    // v = 0, w = (0, 2, 0) and an offset of (1, 0, 0) the result is (0, 0, -2).
    return ToVec(body->getVelocityInLocalPoint(ToBt(worldPoint) - body->getCenterOfMassPosition()));
}

// Force and Acceleration accumulate in Bullet until the next step, while Impulse and
// VelocityChange alter the velocity immediately and show in GetVelocity straight away.
void PhysicsWorld::AddForce(BodyId id, Vec3 force, ForceMode mode) {
    BODY_OR();
    m_impl->Thaw(*rec, false);
    if (body->isStaticOrKinematicObject()) return;
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            body->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Dividing by the inverse mass multiplies by the mass: at 2 kg the inverse is 0.5, so
            // an acceleration of 3 becomes a force of 6. The return above for static and kinematic
            // bodies keeps a zero inverse mass from getting here.
            body->applyCentralForce(f / body->getInvMass());
            break;
        case ForceMode::Impulse:
            body->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            body->setLinearVelocity(body->getLinearVelocity() + f);
            break;
    }
    // Forced activation also restarts Bullet's sleep timer, so the body does not doze off before
    // the push has taken effect.
    body->activate(true);
}

void PhysicsWorld::AddTorque(BodyId id, Vec3 torque, ForceMode mode) {
    BODY_OR();
    m_impl->Thaw(*rec, false);
    if (body->isStaticOrKinematicObject()) return;
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            body->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // The inertia tensor in world axes turns the wanted angular acceleration into a torque.
            body->applyTorque(body->getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceMode::Impulse:
            body->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            // Added straight to the angular velocity, so the inertia plays no part.
            body->setAngularVelocity(body->getAngularVelocity() + t);
            break;
    }
    body->activate(true);
}

// Only records the target for the next step to use; nothing moves now, and a second call before
// that step replaces the first. Position and rotation have separate flags, so either can be
// requested alone.
void PhysicsWorld::MovePosition(BodyId id, Vec3 position) {
    BodyRec* rec = m_impl->FindBody(id);
    if (!Known(rec != nullptr, id)) return;
    rec->hasMovePosition = true;
    rec->movePosition = position;
}

void PhysicsWorld::MoveRotation(BodyId id, Quat rotation) {
    BodyRec* rec = m_impl->FindBody(id);
    if (!Known(rec != nullptr, id)) return;
    rec->hasMoveRotation = true;
    // Stored as given, so the caller must pass a unit quaternion, as Rigidbody::MoveRotation does.
    rec->moveRotation = rotation;
}

void PhysicsWorld::Teleport(BodyId id, Vec3 position, Quat rotation) {
    BodyRec* first = m_impl->FindBody(id);
    if (!Known(first != nullptr, id)) return;
    // The transform moves first, so a sync run by EnsureBody already sees the new pose, and the
    // object is moved even if no body comes out of it.
    first->transform->SetPositionAndRotation(position, rotation);
    btRigidBody* body = m_impl->EnsureBody(id);
    // Looked up again because the sync may have dropped the record, leaving the first pointer
    // unusable.
    BodyRec* rec = m_impl->FindBody(id);
    if (!rec || !body) return;
    // Bullet places a body by its centre of mass, so the object's pose is shifted by com: an
    // unrotated object at (0, 5, 0) with com at (0, 1, 0) puts the body at (0, 6, 0).
    btTransform pose = ToBt(position, rotation) * rec->com;
    body->setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the difference between these two poses;
    // setting both keeps the jump from counting as motion.
    body->setInterpolationWorldTransform(pose);
    // The world-space inertia depends on the rotation just set.
    body->updateInertiaTensor();
    body->activate(true);
    // A move requested earlier would otherwise drag the body away from here at the next step.
    rec->hasMovePosition = rec->hasMoveRotation = false;
    // Marks the transform change made above as already seen, so the next sync does not take it for
    // a new move by code.
    rec->seenStamp = rec->transform->ChangeStamp();
    rec->moved = true;
}

// Does not sync, unlike the velocity getters. Before the body is built it returns false and leaves
// both outputs untouched.
bool PhysicsWorld::GetPose(BodyId id, Vec3& position, Quat& rotation) const {
    const BodyRec* rec = m_impl->FindBody(id);
    if (!Known(rec != nullptr, id) || !rec->body) return false;
    btTransform pose = m_impl->BodyObjectPose(*rec);
    position = ToVec(pose.getOrigin());
    rotation = ToQuat(pose.getRotation());
    return true;
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const BodyRec* rec = m_impl->FindBody(id);
    // A body not built yet counts as awake.
    if (!Known(rec != nullptr, id) || !rec->body) return false;
    return !rec->body->isActive();
}

void PhysicsWorld::Sleep(BodyId id) {
    BODY_OR();
    // Cleared so the body does not resume its old motion when something wakes it.
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::WakeUp(BodyId id) {
    BODY_OR();
    body->activate(true);
}

Vec3 PhysicsWorld::GetCenterOfMass(BodyId id) {
    BODY_OR(Vec3(0));
    return ToVec(rec->com.getOrigin());
}

Vec3 PhysicsWorld::GetWorldCenterOfMass(BodyId id) {
    BODY_OR(Vec3(0));
    return ToVec(body->getCenterOfMassPosition());
}

Vec3 PhysicsWorld::GetInertiaTensor(BodyId id) {
    BODY_OR(Vec3(0));
    // The stored inertia is for unit mass and scales linearly: 0.4 at 10 kg gives 4. The lower
    // bound keeps a zero or negative mass from producing a zero or negative inertia.
    return ToVec(rec->unitInertia) * std::max(rec->desc.mass, kMinMass);
}

void PhysicsWorld::ResetMassProperties(BodyId id) {
    BodyRec* rec = m_impl->FindBody(id);
    if (!Known(rec != nullptr, id)) return;
    // The dirty mark makes EnsureBody recompute at once even though no collider has changed.
    rec->dirty = true;
    m_impl->EnsureBody(id);
}

Bounds PhysicsWorld::GetBodyBounds(BodyId id) {
    BODY_OR(Bounds{});
    btVector3 mn, mx;
    // Computed from the shape at the body's current pose, so a teleport shows here without waiting
    // for a step.
    body->getCollisionShape()->getAabb(body->getWorldTransform(), mn, mx);
    return Bounds::FromMinMax(ToVec(mn), ToVec(mx));
}

#undef BODY_OR

ColliderId PhysicsWorld::CreateCollider(Collider& owner) {
    return m_impl->AddCollider(owner);
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
    if (!Known(m_impl->FindCollider(id) != nullptr, id)) return;
    m_impl->RemoveCollider(id);
}

bool PhysicsWorld::IsValid(ColliderId id) const {
    return m_impl->FindCollider(id) != nullptr;
}

Rigidbody* PhysicsWorld::GetColliderBody(ColliderId id) const {
    const ColliderRec* r = m_impl->FindCollider(id);
    if (!Known(r != nullptr, id) || !r->body) return nullptr;
    // The stored body id dates from the last sync and the body may have been removed since, so it
    // is resolved again and can come back null.
    const BodyRec* b = m_impl->LiveBody(r->body);
    return b ? b->component : nullptr;
}

bool PhysicsWorld::GetColliderBounds(ColliderId id, Bounds& out) {
    ColliderRec* r = m_impl->FindCollider(id);
    if (!Known(r != nullptr, id)) return false;
    // A collider whose body went away gets its own object at the next sync; queries should see it now.
    if (r->hasShape && !r->inBody && !r->object && !m_impl->delivering) {
        m_impl->Sync(false);
        // The sync may remove or move records, so the old pointer must not be used after it.
        r = m_impl->FindCollider(id);
        if (!r) return false;
    }
    const btCollisionObject* object = r->object.get();
    // A collider that is part of a body has its pose derived from the body's collision object;
    // otherwise its own object is used.
    const BodyRec* b = r->inBody && r->body ? m_impl->LiveBody(r->body) : nullptr;
    if (b) object = b->body.get();
    if (!object || !r->shape) return false;
    btTransform pose = object->getWorldTransform();
    // Undoes the centre-of-mass shift to reach the object's pose, then applies the collider's
    // offset: a body at (0, 6, 0) with com (0, 1, 0) and relative (2, 0, 0), all unrotated, gives
    // (2, 5, 0).
    if (b) pose = pose * b->com.inverse() * r->relative;
    btVector3 mn, mx;
    r->shape->getAabb(pose, mn, mx);
    out = Bounds::FromMinMax(ToVec(mn), ToVec(mx));
    return true;
}

JointId PhysicsWorld::CreateJoint(Joint& owner) {
    return m_impl->AddJoint(owner);
}

void PhysicsWorld::DestroyJoint(JointId id) {
    // A null id returns quietly, so an owner that never got a joint can still call this.
    if (!Known(m_impl->FindJoint(id) != nullptr, id)) return;
    m_impl->RemoveJoint(id);
}

bool PhysicsWorld::IsValid(JointId id) const {
    return m_impl->FindJoint(id) != nullptr;
}

}  // namespace engine
