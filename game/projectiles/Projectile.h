#pragma once
// A projectile on a rigid body: flies straight (the velocity given at creation, or kinematic steps), homes
// on a target, or arcs like a thrown object along a height curve over its progress from thrower to target.
// The blade cuts it, turns it around (Reflect) or sends it home to its thrower (ReflectBackToOwner); each
// turn flips the side it flies for. DestroySuccess spends it: it stays in the world for
// m_projectileDestroyDelay more seconds (its effects play out) but IsSpent, so nothing counts it again.
// Moves in the physics step; contacts arrive from it. Main thread.
#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/math/Curve.h"
#include "game/projectiles/ProjectileTypes.h"

namespace engine {
class Rigidbody;
}

namespace game {

class Projectile : public engine::Component {
  public:
    ProjectileType m_type = ProjectileType::Slicable;
    float m_speed = 5;
    bool m_guidedMissile = false;
    /// Height above the start over the progress 0..1 from thrower to target.
    engine::Curve m_guidedMissileCurve;
    engine::AssetRef<engine::Template> m_onSuccessHitObjToSpawn;
    engine::AssetRef<engine::Template> m_spawnOnReflect;
    engine::Vec3 m_startTorque{0};
    bool m_updateRotation = true;

    bool IsReflected = false;
    engine::Vec3 m_direction{0, 0, 1};
    bool m_isPlayer = false;
    bool m_destroyed = false;
    engine::Ref<engine::GameObject> m_owner;
    engine::Ref<engine::GameObject> m_targetObj;
    float m_startHeight = 0;
    engine::Vec3 m_lastOwnerPos{0};
    float m_oldX = -1;

    /// Starts the flight: side, owner, layer, the launch velocity (dynamic, not guided) and the spin.
    void Create(const ProjectileParam& param);
    /// Once: removes it after the configured delay and plays the hit sound. Later calls do nothing.
    void DestroySuccess();
    /// Spent by DestroySuccess (or on its way out): it hurts nobody any more.
    bool IsSpent() const { return m_destroyed || GetGameObject().IsDestroyRequested(); }
    /// Turns it around: adds −m_direction × forceScale to its velocity.
    void Reflect(float forceScale);
    /// Sends it home to its thrower, faster by m_speed × forceScale. Nothing when it is already on its way
    /// home; spent when the thrower is gone.
    void ReflectBackToOwner(float forceScale);
    void SetLayer();
    engine::Vec3 GetTargetPos() const;
    engine::Vec3 GetThrowtargetPos() const;
    /// The arc's horizontal progress from thrower to target, 0..1. A target straight above or below the
    /// thrower has no horizontal way to go: it counts as arrived (1).
    static float GuidedProgress(engine::Vec3 toAim, engine::Vec3 ownerToAim);

    static void Reflect(engine::TypeBuilder<Projectile>& t);

  protected:
    void OnCreate() override;
    void OnPhysicsStep() override;
    void OnContactEnter(const engine::Collision& collision) override;

  private:
    void ReflectShared();
    void SpawnAtBody(const engine::AssetRef<engine::Template>& tmpl) const;
    void SpawnHitEffectOnce();
    /// Turns it (through `body`, its own body this step, when it has one) to `rotation` unless it already
    /// faces that way.
    void Face(engine::Rigidbody* body, engine::Quat rotation);
    /// Where it steers for `target`: the thrown aim (an arc's landing point) or the plain one.
    engine::Vec3 AimOf(const engine::GameObject* target, bool thrown) const;
    engine::Vec3 BodyPosition() const;

    engine::Ref<engine::Rigidbody> m_body;
    bool m_sentBack = false;
    bool m_hitEffectShown = false;
    // The rotation along the last velocity seen in a dynamic flight.
    engine::Vec3 m_pathVelocity{0};
    engine::Quat m_pathRotation{1, 0, 0, 0};
};

}  // namespace game
