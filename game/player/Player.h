#pragma once
// The player's body in a level: rides the level's path on the Spline3DMovement beside it, carries the sword
// (and the camera, as children), takes hits and dies.
//
// Riding speed: 0 on the first frame; at least the path's default speed from the first cut (or, in a level
// with tap-to-start, from the start of play); −m_playerMoveBackSpeed for m_playerMoveBackDuration unscaled
// seconds after a hit; 0 at death, restored on revival. Speed zones (PlayerSpeedTrigger) set it meanwhile.
// Health comes from the configuration's m_playerMaxHealth on the first frame; a revival restores it, so a
// revived player can be hit again. Main thread; contacts arrive from the physics step.
#include <cstdint>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/math/Math.h"
#include "game/config/GameManagerData.h"
#include "kit/events/EventManager.h"
#include "kit/time/Timer.h"

namespace engine {
class Animator;
}
namespace kit {
class Spline3DMovement;
}

namespace game {

class Sword;

class Player : public engine::Component, public kit::IEventListener {
  public:
    engine::Ref<engine::GameObject> m_projectileTargetTrans;
    engine::Ref<engine::GameObject> m_projectileThrowTargetTrans;
    engine::Ref<engine::GameObject> m_playerProjectileSpawnTrans;
    engine::Ref<engine::Animator> m_swordAnimator;
    bool m_winSwordAnimation = false;
    engine::Ref<engine::Animator> m_kunaiAnimator;
    engine::Ref<engine::GameObject> m_kunaiSkin;
    engine::Ref<engine::GameObject> m_laserSkin;
    engine::Ref<engine::GameObject> m_swordSkins;

    // Found when created.
    engine::Ref<Sword> m_sword;
    engine::Ref<kit::Spline3DMovement> m_splineMovement;
    engine::Ref<engine::Animator> m_animator;
    engine::Ref<engine::Animator> m_laserAniamtor;

    bool IsAlive = true;
    int32_t m_health = 0;
    int32_t m_countObjectsSliced = 0;
    kit::Timer m_moveBackTimer;  ///< stepped with unscaled time
    float m_speedOnDeath = 0;

    /// Raised on every hit that counts.
    static engine::Signal<>& OnPlayerGetHit();
    /// Raised once per player, when it first rides forward (the first cut, or the start of a tap-to-start
    /// level); what waits on a standing player (the menu face) goes then.
    static engine::Signal<>& OnRideStart();
    bool RideStarted() const { return m_rideStarted; }

    /// One hit: ignored at 0 health; pushes back, or kills at the last point of health.
    void TakeDamage();
    /// Only while alive: stops, and loses the level unless it is already won.
    void Die();
    /// Alive again at the speed it had at death, with full health.
    void Revive();
    void SetToDefaultSpeedOrGreater();
    void SetSpeed(float speed);
    float GetSpeed() const;
    float GetDefaultSpeed() const;
    void SetGameplayEnabled(bool on);
    bool IsMovingBack() const { return GetSpeed() < 0; }
    bool HasReachedEnd() const;
    engine::Vec3 GetProjectileTargetPos() const;
    engine::Vec3 GetThrowTargetPos() const;
    /// A knife from the spawn point towards what the pointer's ray hits (or along the ray), when the equipped
    /// weapon is the throwing knife. Without a configured player projectile it logs once and does nothing.
    void ThrowKnife();

    static void Reflect(engine::TypeBuilder<Player>& t);

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;
    void OnContactEnter(const engine::Collision& collision) override;

  private:
    void OnEvent(const kit::BaseEvent& event) override;
    /// Weapon looks the level left unset: the blade's mesh as the sword skin, and the laser and knife skins
    /// from their templates (switched off until their weapon is equipped).
    void AddDefaultWeaponSkins();
    void Step();
    void OnSliced();
    void OnLevelCompleted();
    void PlaySound(const char* name) const;
    void NoteRideStart();

    engine::Connection m_slicedConnection;
    bool m_listening = false;
    bool m_loggedNoProjectile = false;
    bool m_bladeIsSwordSkin = false;
    bool m_rideStarted = false;
    WeaponType m_shownWeapon = WeaponType::Sword;
};

/// A zone on the path that sets the riding speed of the player entering it; on leaving, the player returns
/// to its default speed unless m_keepSpeedOnExit. When the zone goes, the player keeps at least its default.
class PlayerSpeedTrigger : public engine::Component {
  public:
    float m_speed = 0;
    bool m_keepSpeedOnExit = true;
    engine::Ref<Player> m_player;

    static void Reflect(engine::TypeBuilder<PlayerSpeedTrigger>& t) {
        t.Field("m_speed", &PlayerSpeedTrigger::m_speed)
            .Field("m_keepSpeedOnExit", &PlayerSpeedTrigger::m_keepSpeedOnExit);
    }

  protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDestroy() override;
};

/// Marks an enemy weapon part whose touch always hurts the player.
class PlayerDeathCollider : public engine::Component {
  public:
    static void Reflect(engine::TypeBuilder<PlayerDeathCollider>&) {}
};

}  // namespace game
