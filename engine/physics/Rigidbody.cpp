/*
 * Forwards a component's settings, forces and queries to the scene's physics world, using an id
 * obtained on enable and given up on disable. Settings live in the component's fields and reach
 * the world through Describe, either before a step or at once through the setters, which funnel
 * into SetMass. Motion state lives in the world, so velocity and force calls need both a world and
 * a non-null id; without them velocities read as zero and pose queries use the transform.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

ENGINE_REGISTER_ENUM(engine::ForceMode,
                     {{"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3}});
ENGINE_REGISTER_ENUM(engine::CollisionDetectionMode,
                     {{"Discrete", 0}, {"Continuous", 1}, {"ContinuousSpeculative", 2}});
ENGINE_REGISTER_COMPONENT(engine::Rigidbody);

namespace {

// One NaN or infinite component is enough to refuse the whole vector; inside the simulation it
// would spread to everything computed from it.
bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void Rigidbody::OnEnable() {
    m_world = PhysicsWorld::Of(GetScene());
    // The id stays null when the object already has a body, which is why later calls test m_id as
    // well as m_world.
    if (m_world) m_id = m_world->CreateBody(*this);
}

void Rigidbody::OnDisable() {
    if (m_world) m_world->DestroyBody(m_id);
    m_world = nullptr;
    m_id = {};
}

void Rigidbody::Describe(BodyDesc& out) const {
    out.mass = m_mass;
    out.drag = m_drag;
    out.angularDrag = m_angularDrag;
    out.useGravity = m_useGravity;
    out.kinematic = m_isKinematic;
    out.collisionDetection = m_collisionDetectionMode;
}

// A NaN or infinite mass keeps the old one, but the description is still pushed: SetMass(NaN) on a
// 5 kg body sends 5 again.
void Rigidbody::SetMass(float mass) {
    m_mass = std::isfinite(mass) ? mass : m_mass;
    if (m_world && m_id) {
        BodyDesc d;
        Describe(d);
        m_world->SetBodyDesc(m_id, d);
    }
}

void Rigidbody::SetKinematic(bool kinematic) {
    m_isKinematic = kinematic;
    // Passing the current mass back leaves it unchanged and pushes the full description, new flag
    // included.
    SetMass(m_mass);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    m_useGravity = useGravity;
    SetMass(m_mass);
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    m_collisionDetectionMode = mode;
    SetMass(m_mass);
}

Vec3 Rigidbody::Velocity() const {
    return m_world && m_id ? m_world->GetVelocity(m_id) : Vec3(0);
}

void Rigidbody::SetVelocity(Vec3 velocity) {
    if (m_world && m_id && Finite(velocity)) m_world->SetVelocity(m_id, velocity);
}

Vec3 Rigidbody::AngularVelocity() const {
    return m_world && m_id ? m_world->GetAngularVelocity(m_id) : Vec3(0);
}

void Rigidbody::SetAngularVelocity(Vec3 velocity) {
    if (m_world && m_id && Finite(velocity)) m_world->SetAngularVelocity(m_id, velocity);
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
    return m_world && m_id ? m_world->GetPointVelocity(m_id, worldPoint) : Vec3(0);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    // The kinematic test reads the field, so a direct write to it counts here before the world has
    // read it.
    if (m_world && m_id && Finite(force) && !m_isKinematic) m_world->AddForce(m_id, force, mode);
}

void Rigidbody::AddRelativeForce(Vec3 force, ForceMode mode) {
    // Uses the simulated rotation, with the transform as fallback, to turn local axes into world
    // axes.
    AddForce(Rotation() * force, mode);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (m_world && m_id && Finite(torque) && !m_isKinematic) m_world->AddTorque(m_id, torque, mode);
}

void Rigidbody::AddRelativeTorque(Vec3 torque, ForceMode mode) {
    AddTorque(Rotation() * torque, mode);
}

void Rigidbody::MovePosition(Vec3 position) {
    if (m_world && m_id && Finite(position)) m_world->MovePosition(m_id, position);
}

void Rigidbody::MoveRotation(Quat rotation) {
    if (!m_world || !m_id || !std::isfinite(rotation.w) || glm::length(rotation) < 1e-6f) return;
    m_world->MoveRotation(m_id, glm::normalize(rotation));
}

void Rigidbody::Teleport(Vec3 position, Quat rotation) {
    // A NaN length fails the comparison, so the negated form refuses it along with lengths too
    // small to normalise.
    if (!Finite(position) || !(glm::length(rotation) >= 1e-6f)) return;
    rotation = glm::normalize(rotation);
    if (m_world && m_id)
        m_world->Teleport(m_id, position, rotation);
    else
        GetTransform().SetPositionAndRotation(position, rotation);
}

Vec3 Rigidbody::Position() const {
    Vec3 p;
    Quat q;
    // No m_id test is needed: GetPose answers false for a null id or a body not built yet, and the
    // transform is used instead.
    return m_world && m_world->GetPose(m_id, p, q) ? p : GetTransform().Position();
}

Quat Rigidbody::Rotation() const {
    Vec3 p;
    Quat q;
    return m_world && m_world->GetPose(m_id, p, q) ? q : GetTransform().Rotation();
}

bool Rigidbody::IsSleeping() const {
    return m_world && m_id && m_world->IsSleeping(m_id);
}

void Rigidbody::Sleep() {
    if (m_world && m_id) m_world->Sleep(m_id);
}

void Rigidbody::WakeUp() {
    if (m_world && m_id) m_world->WakeUp(m_id);
}

Vec3 Rigidbody::CenterOfMass() const {
    return m_world && m_id ? m_world->GetCenterOfMass(m_id) : Vec3(0);
}

Vec3 Rigidbody::WorldCenterOfMass() const {
    return m_world && m_id ? m_world->GetWorldCenterOfMass(m_id) : GetTransform().Position();
}

Vec3 Rigidbody::InertiaTensor() const {
    return m_world && m_id ? m_world->GetInertiaTensor(m_id) : Vec3(0);
}

void Rigidbody::ResetCenterOfMass() {
    if (m_world && m_id) m_world->ResetMassProperties(m_id);
}

void Rigidbody::ResetInertiaTensor() {
    // One rebuild recomputes both the centre of mass and the inertia.
    ResetCenterOfMass();
}

}  // namespace engine
