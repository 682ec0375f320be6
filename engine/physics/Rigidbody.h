#pragma once
// A simulated body made of the colliders on its object and below it (down to the next body). Dynamic bodies
// write their pose to the transform after each step; kinematic ones follow their transform or MovePosition.
// Moving the transform of a dynamic body teleports it. The centre of mass and inertia come from the
// colliders (uniform density) and are recomputed whenever the colliders change.
// A thin component over the world's body interface: every call goes to PhysicsWorld by id.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/physics/BodyDesc.h"
#include "engine/physics/PhysicsIds.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct WorldImpl;
}

class Rigidbody : public Component {
  public:
    float m_mass = 1.0f;  ///< kilograms, at least 1e-7
    float m_drag = 0.0f;  ///< linear damping: v *= 1 / (1 + drag * dt) per step
    float m_angularDrag = 0.05f;
    bool m_useGravity = true;
    bool m_isKinematic = false;
    CollisionDetectionMode m_collisionDetectionMode = CollisionDetectionMode::Discrete;

    static void Reflect(TypeBuilder<Rigidbody>& t) {
        t.Field("m_mass", &Rigidbody::m_mass)
            .Field("m_drag", &Rigidbody::m_drag)
            .Field("m_angularDrag", &Rigidbody::m_angularDrag)
            .Field("m_useGravity", &Rigidbody::m_useGravity)
            .Field("m_isKinematic", &Rigidbody::m_isKinematic)
            .Field("m_collisionDetectionMode", &Rigidbody::m_collisionDetectionMode);
    }

    // The fields may be written directly (they apply before the next step); these apply at once.
    void SetMass(float mass);
    void SetKinematic(bool kinematic);
    bool IsKinematic() const { return m_isKinematic; }
    void SetUseGravity(bool useGravity);
    void SetCollisionDetectionMode(CollisionDetectionMode mode);

    /// Velocity of the centre of mass, metres per second.
    Vec3 Velocity() const;
    void SetVelocity(Vec3 velocity);
    /// Radians per second, world axes.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 velocity);
    /// Velocity of a world point moving with the body.
    Vec3 GetPointVelocity(Vec3 worldPoint) const;

    /// World-space force on the centre of mass. Ignored by kinematic bodies. Wakes the body.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// Force in the body's local axes.
    void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// World-space torque (Force, Impulse) or angular acceleration / velocity change (the other modes).
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    /// Torque in the body's local axes.
    void AddRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    /// Kinematic bodies reach this pose during the next step, pushing what is in the way; dynamic bodies are
    /// placed there at the next step.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);
    /// Places the body and its transform at once, with no velocity from the jump.
    void Teleport(Vec3 position, Quat rotation);
    /// Pose of the body's object.
    Vec3 Position() const;
    Quat Rotation() const;

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    /// Centre of mass in the object's local space (unscaled axes, scaled distances) and in world space.
    Vec3 CenterOfMass() const;
    Vec3 WorldCenterOfMass() const;
    /// Diagonal of the inertia tensor about the centre of mass, in the body's principal axes.
    Vec3 InertiaTensor() const;
    /// Recompute from the colliders now (the world also does so whenever they change).
    void ResetCenterOfMass();
    void ResetInertiaTensor();

    BodyId Id() const { return m_id; }
    /// The description the world reads before every step.
    void Describe(BodyDesc& out) const;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend struct physics_detail::WorldImpl;
    BodyId m_id;
    PhysicsWorld* m_world = nullptr;
};

}  // namespace engine
