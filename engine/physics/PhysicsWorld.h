#pragma once
// One Bullet world per scene (a SceneSystem). Each physics step of the scene:
//   1. pushes what changed since the last step into the world: new, removed and edited colliders and
//      bodies, layer changes, transforms moved by code (kinematic objects, body-less colliders, teleports);
//   2. applies drag and spring joints, then simulates exactly one step of the interval (no sub-steps);
//   3. writes dynamic bodies' poses back to their transforms;
//   4. compares this step's touching pairs with the last step's and delivers contact and trigger enter/exit,
//      in one flush, to the enabled components of each collider's object and of its body's object.
// Delivery resolves everything by id, so a hook may destroy or deactivate anything. A pair whose collider is
// disabled or destroyed simply ends, without an exit. Pairs that fall asleep stay touching.
// Main thread only.
#include <memory>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/physics/PhysicsIds.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class Rigidbody;
class SpringJoint;

struct PhysicsWorldStats {
    int bodies = 0;
    int colliders = 0;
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

    // Internal: called by the physics components.
    ColliderId AddCollider(Collider& collider);
    void RemoveCollider(ColliderId id);
    BodyId AddBody(Rigidbody& body);
    void RemoveBody(BodyId id);
    void AddJoint(SpringJoint& joint);
    void RemoveJoint(SpringJoint& joint);
    struct Impl;
    Impl& GetImpl() { return *m_impl; }

  private:
    Scene& m_scene;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
