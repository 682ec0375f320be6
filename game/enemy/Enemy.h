#pragma once
// An enemy's identity, its death and its removal.
//
// Death comes with a cut (OnSliced, then OnDeath): the enemy switches off, the death sound plays, OnEnemyDied
// is raised (the level counts a kill and asks for slow motion), a camera target stays where it died and the
// drops burst out. Removal (Remove) takes an enemy out without a cut: a ragdoll falls, or without one the
// enemy shrinks away. A removal the player caused (blade, projectile, kill-on-contact trigger) runs the same
// death step first, so it counts as a kill; falling out of the level or being cleared by a revive does not.
// Main thread; trigger callbacks that reach it come from the physics step.
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"
#include "game/time/SlowMotionType.h"

namespace engine {
class Animator;
class Collider;
class MeshRenderer;
class Rigidbody;
}  // namespace engine
namespace kit {
class RagdollPuppet;
}

namespace game {

class EnemyMovement;
class HealthComponent;
class Slicable;
struct GameManagerData;

enum class EnemyType : int32_t { Normal = 0, Boss = 1 };
enum class EnemyState : int32_t { Idle = 0, Removed = 1 };

/// What took an enemy out without a cut.
enum class RemoveCause : int32_t {
    Projectile = 0,   ///< a thrown or reflected projectile hit an enemy that cannot be cut
    KillTrigger = 1,  ///< the blade entered a kill-on-contact trigger
    FellOut = 2,      ///< the enemy fell below the configured kill height
    Revive = 3,       ///< the player was revived next to it
};

class Enemy : public engine::Component {
  public:
    /// Raised once per death, with the enemy. The level manager and every spawner listen.
    static engine::Signal<Enemy&>& OnEnemyDied();
    /// Whether a removal for `cause` runs the death step (counts as a kill): only when the player did it.
    static bool RemovalRunsDeathStep(RemoveCause cause);

    EnemyType m_type = EnemyType::Normal;
    float m_slowMotionDurationAfterDeath = 1;
    SlowMotionType m_slowMotionTypeAfterDeath = SlowMotionType::Slow;
    bool m_cameraFovZoomAfterDeath = true;
    float m_cameraTargetDurationAfterDeath = 1;
    float m_onRemoveDuration = 1;
    engine::Vec3 m_onRemoveScale{0};
    engine::AssetRef<engine::Template> m_onRemoveTemplateToSpawn;
    engine::Ref<engine::MeshRenderer> m_renderer;
    /// Where projectiles aim at this enemy; a descendant named "Chest" when unset, else the enemy itself.
    engine::Ref<engine::GameObject> m_projectileTargetTrans;
    engine::Ref<kit::RagdollPuppet> m_puppet;
    engine::Ref<engine::GameObject> m_selectConfirmObj;
    engine::Ref<engine::GameObject> m_disableOnDeath;
    engine::Ref<engine::GameObject> m_enableOnDeath;
    engine::Ref<engine::GameObject> m_droppedObjSpawnTrans;

    EnemyState State = EnemyState::Idle;

    /// The enemy was cut: spawns one of the configured death objects, then dies.
    void OnSliced();
    /// Once: switches the enemy off, announces the death and scatters the drops. Nothing once removed.
    void OnDeath();
    /// Takes the enemy out without a cut (see the top of this file). Nothing once removed.
    void Remove(RemoveCause cause);
    /// A projectile's hit: a point of damage while two or more are left, else the cut (or a removal for an
    /// enemy that cannot be cut).
    void TakeDamageAndSliceOnDeath(engine::Vec3 sliceUpDir, engine::Vec3 contactPos,
                                   engine::Vec3 contactNormal);
    /// The ragdoll body nearest to `position`; null without a ragdoll or when it has no bodies.
    engine::Rigidbody* GetClosestRigidbody(engine::Vec3 position) const;
    engine::Vec3 GetProjectileTargetPos() const;
    void SetSelected(bool selected);
    /// A ragdoll that can fall: a puppet with at least one body.
    bool HasRagdoll() const;
    /// A push for one ragdoll body, given when the ragdoll falls (its bodies follow the animation until
    /// then, so a push before would be lost).
    void PushRagdollOnFall(engine::Rigidbody& limb, engine::Vec3 worldImpulse);
    /// Set by the first step of the removal sequence.
    bool IsBeingRemoved() const { return m_beingRemoved; }

    /// Drops for one death: how many, given the configured range (the maximum is excluded; a range with
    /// min >= max gives min).
    static int DropCount(const GameManagerData& data);

    static void Reflect(engine::TypeBuilder<Enemy>& t);

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    void DeathStep();
    /// Points m_projectileTargetTrans at a descendant named "Chest" when nothing set it.
    void AimAtChestUnlessSet();
    void SpawnDrops(const GameManagerData& data);
    void LeaveCameraTarget();
    void FirstRemovalStep();

    engine::Ref<engine::Rigidbody> m_body;
    engine::Ref<EnemyMovement> m_movement;
    engine::Ref<engine::Animator> m_animator;
    engine::Ref<engine::Collider> m_collider;
    engine::Ref<HealthComponent> m_health;
    engine::Ref<Slicable> m_slicable;
    engine::Connection m_slicedConnection;
    std::deque<engine::Sequence> m_tweenQueue;
    bool m_tweenActive = false;
    engine::Sequence m_tween;
    engine::Ref<engine::Rigidbody> m_pushLimb;
    engine::Vec3 m_pushImpulse{0};
    bool m_beingRemoved = false;
    bool m_deathStepDone = false;
};

}  // namespace game
