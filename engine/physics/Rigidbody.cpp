#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

ENGINE_REGISTER_ENUM(engine::ForceMode,
                     {{"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3}});
ENGINE_REGISTER_ENUM(engine::CollisionDetectionMode, {{"Discrete", 0}, {"Continuous", 1}});
ENGINE_REGISTER_COMPONENT(engine::Rigidbody);

namespace {

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void Rigidbody::OnEnable() {
    m_world = PhysicsWorld::Of(GetScene());
    if (m_world) m_id = m_world->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (m_world) m_world->RemoveBody(m_id);
    m_world = nullptr;
    m_id = {};
}

void Rigidbody::SetMass(float mass) {
    m_mass = std::isfinite(mass) ? mass : m_mass;
    EnsureBody(m_id);
}

void Rigidbody::SetKinematic(bool kinematic) {
    m_isKinematic = kinematic;
    EnsureBody(m_id);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    m_useGravity = useGravity;
    EnsureBody(m_id);
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    m_collisionDetectionMode = mode;
    EnsureBody(m_id);
}

Vec3 Rigidbody::Velocity() const {
    btRigidBody* b = EnsureBody(m_id);
    return b ? ToVec(b->getLinearVelocity()) : Vec3(0);
}

void Rigidbody::SetVelocity(Vec3 velocity) {
    if (!Finite(velocity)) return;
    if (btRigidBody* b = EnsureBody(m_id); b && !m_isKinematic) {
        b->setLinearVelocity(ToBt(velocity));
        if (velocity != Vec3(0)) b->activate(true);
    }
}

Vec3 Rigidbody::AngularVelocity() const {
    btRigidBody* b = EnsureBody(m_id);
    return b ? ToVec(b->getAngularVelocity()) : Vec3(0);
}

void Rigidbody::SetAngularVelocity(Vec3 velocity) {
    if (!Finite(velocity)) return;
    if (btRigidBody* b = EnsureBody(m_id); b && !m_isKinematic) {
        b->setAngularVelocity(ToBt(velocity));
        if (velocity != Vec3(0)) b->activate(true);
    }
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
    btRigidBody* b = EnsureBody(m_id);
    if (!b) return Vec3(0);
    return ToVec(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (!Finite(force) || m_isKinematic) return;
    btRigidBody* b = EnsureBody(m_id);
    if (!b || b->isStaticOrKinematicObject()) return;
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            b->applyCentralForce(f / b->getInvMass());
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            b->setLinearVelocity(b->getLinearVelocity() + f);
            break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeForce(Vec3 force, ForceMode mode) {
    AddForce(Rotation() * force, mode);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!Finite(torque) || m_isKinematic) return;
    btRigidBody* b = EnsureBody(m_id);
    if (!b || b->isStaticOrKinematicObject()) return;
    btVector3 t = ToBt(torque);
    // The inertia tensor in world axes, for the modes that ask for a change of angular velocity.
    btMatrix3x3 invInertia = b->getInvInertiaTensorWorld();
    switch (mode) {
        case ForceMode::Force:
            b->applyTorque(t);
            break;
        case ForceMode::Acceleration: {
            btVector3 local = invInertia.inverse() * t;
            b->applyTorque(local);
            break;
        }
        case ForceMode::Impulse:
            b->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + t);
            break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeTorque(Vec3 torque, ForceMode mode) {
    AddTorque(Rotation() * torque, mode);
}

void Rigidbody::MovePosition(Vec3 position) {
    BodyRec* r = FindBody(m_id);
    if (!r || !Finite(position)) return;
    r->hasMovePosition = true;
    r->movePosition = position;
}

void Rigidbody::MoveRotation(Quat rotation) {
    BodyRec* r = FindBody(m_id);
    if (!r || !std::isfinite(rotation.w) || glm::length(rotation) < 1e-6f) return;
    r->hasMoveRotation = true;
    r->moveRotation = glm::normalize(rotation);
}

void Rigidbody::Teleport(Vec3 position, Quat rotation) {
    if (!Finite(position) || glm::length(rotation) < 1e-6f) return;
    rotation = glm::normalize(rotation);
    GetTransform().SetPositionAndRotation(position, rotation);
    BodyRec* r = FindBody(m_id);
    btRigidBody* b = EnsureBody(m_id);
    r = FindBody(m_id);
    if (!r || !b) return;
    btTransform pose = ToBt(position, rotation) * r->com;
    b->setWorldTransform(pose);
    b->setInterpolationWorldTransform(pose);
    b->updateInertiaTensor();
    b->activate(true);
    r->hasMovePosition = r->hasMoveRotation = false;
    r->seenStamp = GetTransform().ChangeStamp();
    r->moved = true;
}

Vec3 Rigidbody::Position() const {
    const BodyRec* r = FindBody(m_id);
    if (!r || !r->body) return GetTransform().Position();
    return ToVec((r->body->getWorldTransform() * r->com.inverse()).getOrigin());
}

Quat Rigidbody::Rotation() const {
    const BodyRec* r = FindBody(m_id);
    if (!r || !r->body) return GetTransform().Rotation();
    return ToQuat((r->body->getWorldTransform() * r->com.inverse()).getRotation());
}

bool Rigidbody::IsSleeping() const {
    const BodyRec* r = FindBody(m_id);
    if (!r || !r->body) return false;
    return !r->body->isActive();
}

void Rigidbody::Sleep() {
    if (btRigidBody* b = EnsureBody(m_id)) {
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = EnsureBody(m_id)) b->activate(true);
}

Vec3 Rigidbody::CenterOfMass() const {
    EnsureBody(m_id);
    const BodyRec* r = FindBody(m_id);
    return r ? ToVec(r->com.getOrigin()) : Vec3(0);
}

Vec3 Rigidbody::WorldCenterOfMass() const {
    btRigidBody* b = EnsureBody(m_id);
    return b ? ToVec(b->getCenterOfMassPosition()) : GetTransform().Position();
}

Vec3 Rigidbody::InertiaTensor() const {
    EnsureBody(m_id);
    const BodyRec* r = FindBody(m_id);
    return r ? ToVec(r->unitInertia) * std::max(m_mass, 1e-7f) : Vec3(0);
}

void Rigidbody::ResetCenterOfMass() {
    if (BodyRec* r = FindBody(m_id)) r->dirty = true;
    EnsureBody(m_id);
}

void Rigidbody::ResetInertiaTensor() {
    ResetCenterOfMass();
}

}  // namespace engine
