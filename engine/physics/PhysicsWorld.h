#pragma once
// One simulation world per scene (a SceneSystem), with its own records: ids it hands out carry its serial,
// so ids of another world, and stale ids, are refused (a logged check and a safe value). Each physics step:
//   1. pushes what changed since the last step into the world: new, removed and edited colliders and
//      bodies, layer changes, transforms moved by code (kinematic objects, body-less colliders, teleports);
//   2. applies drag and spring joints, then simulates exactly one step of the interval (no sub-steps);
//   3. writes dynamic bodies' poses back to their transforms;
//   4. compares this step's touching pairs with the last step's and delivers contact and trigger enter/exit,
//      in one flush, to the enabled components of each collider's object and of its body's object.
// Delivery resolves everything by id, so a hook may destroy or deactivate anything. A pair whose collider is
// disabled or destroyed simply ends, without an exit. Pairs that fall asleep stay touching.
// While contacts are delivered the world is locked against stepping: a step asked for from a hook is a
// programmer error (an assert in debug builds) and is refused with a log line in release builds. Hooks may
// add and remove bodies and colliders; ray casts and debug drawing made from a hook see the world as the
// step left it.
// Removing a body or collider is O(1) here; the simulation lets go of everything removed since the last
// sync in one batch at the next sync, so removals that come together cost about one removal.
// Main thread only.
#include <memory>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/math/Math.h"
#include "engine/physics/BodyDesc.h"
#include "engine/physics/JointDesc.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/physics/PhysicsIds.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class Joint;
class Rigidbody;

namespace physics_detail {
struct WorldImpl;
}

struct PhysicsWorldStats {
    int bodies = 0;
    int colliders = 0;
    int joints = 0;
    int activeBodies = 0;
    int touchingPairs = 0;
    int64_t steps = 0;
};

class PhysicsWorld final : public SceneSystem {
  public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    /// The world of a scene (every scene has one).
    static PhysicsWorld* Of(const Scene* scene) { return scene ? scene->GetSystem<PhysicsWorld>() : nullptr; }

    void PhysicsStep(float interval) override;
    void OnSceneUnload() override;

    /// Hits of every collider on the ray within maxDistance whose layer is in `mask`, nearest first, one per
    /// collider.
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                       QueryTriggers triggers = QueryTriggers::Collide);
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                 QueryTriggers triggers = QueryTriggers::Collide);

    /// Wire-frames of every collider: dynamic bodies white, sleeping grey, kinematic and body-less green,
    /// triggers yellow.
    void DrawColliders(PhysicsDebugDraw& draw);

    /// Pushes pending changes (new or edited colliders and bodies, moved transforms) into the world now.
    /// Steps and queries do this themselves.
    void SyncTransforms();

    PhysicsWorldStats Stats() const;
    Scene& GetScene() const { return m_scene; }
    /// This world's serial, carried by every id it hands out (never 0).
    uint32_t Serial() const { return m_serial; }

    // --- bodies: every call takes an id of this world; a foreign, stale or null id is refused (logged once
    // per call site) and the call does nothing or returns zero. Getters bring the body up to date first.

    /// Registers `owner` as a body made of the colliders on its object and below. The world reads the
    /// owner's description before every step (Rigidbody::Describe). None when the object already has one.
    BodyId CreateBody(Rigidbody& owner);
    void DestroyBody(BodyId id);
    /// Applies a description at once (otherwise the owner's is read before the next step).
    void SetBodyDesc(BodyId id, const BodyDesc& desc);
    bool IsValid(BodyId id) const;

    /// Velocity of the centre of mass, metres per second; angular velocity in radians per second.
    Vec3 GetVelocity(BodyId id);
    void SetVelocity(BodyId id, Vec3 velocity);
    Vec3 GetAngularVelocity(BodyId id);
    void SetAngularVelocity(BodyId id, Vec3 velocity);
    /// Velocity of a world point moving with the body.
    Vec3 GetPointVelocity(BodyId id, Vec3 worldPoint);
    /// World-space force on the centre of mass; ignored by kinematic bodies; wakes the body.
    void AddForce(BodyId id, Vec3 force, ForceMode mode);
    /// World-space torque (Force, Impulse) or angular acceleration / velocity change (the other modes).
    void AddTorque(BodyId id, Vec3 torque, ForceMode mode);
    /// Kinematic bodies reach this pose during the next step; dynamic bodies are placed there at it.
    void MovePosition(BodyId id, Vec3 position);
    void MoveRotation(BodyId id, Quat rotation);
    /// Places the body and its transform at once, with no velocity from the jump.
    void Teleport(BodyId id, Vec3 position, Quat rotation);
    /// Pose of the body's object as the simulation has it; false for an unusable id.
    bool GetPose(BodyId id, Vec3& position, Quat& rotation) const;
    bool IsSleeping(BodyId id) const;
    void Sleep(BodyId id);
    void WakeUp(BodyId id);
    /// Centre of mass in the object's local space (unscaled axes, scaled distances) and in world space.
    Vec3 GetCenterOfMass(BodyId id);
    Vec3 GetWorldCenterOfMass(BodyId id);
    /// Diagonal of the inertia tensor about the centre of mass, in the body's principal axes.
    Vec3 GetInertiaTensor(BodyId id);
    /// Recompute the centre of mass and inertia from the colliders now.
    void ResetMassProperties(BodyId id);
    /// World bounds of the whole body (all its parts) as of the last sync.
    Bounds GetBodyBounds(BodyId id);

    // --- colliders

    /// Registers a collider component; its shape, layer and material are read before every step.
    ColliderId CreateCollider(Collider& owner);
    void DestroyCollider(ColliderId id);
    bool IsValid(ColliderId id) const;
    /// The body a collider belongs to, as of the last sync; null when it has none.
    Rigidbody* GetColliderBody(ColliderId id) const;
    /// World bounds grown by the thin collision margin; false before the collider has a shape.
    bool GetColliderBounds(ColliderId id, Bounds& out);

    // --- joints

    /// A joint owned by `owner`, whose description is read before every step (Joint::Describe).
    JointId CreateJoint(Joint& owner);
    void DestroyJoint(JointId id);
    bool IsValid(JointId id) const;

  private:
    friend struct physics_detail::WorldImpl;
    Scene& m_scene;
    uint32_t m_serial;
    std::unique_ptr<physics_detail::WorldImpl> m_impl;
};

}  // namespace engine
