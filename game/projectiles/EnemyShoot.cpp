/*
 * Runs an enemy's shooting cycle from two timers and a flag. OnGameplayStart sets the range and
 * starts both timers, and until then the zero range keeps OnUpdate from shooting. Each update then
 * checks the distance to the player, moves through aim, shot and pause, and hands the shot to the
 * ProjectileSpawner. The animator gets the resulting IsShooting state every frame.
 */
#include "game/projectiles/EnemyShoot.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"
#include "game/projectiles/ProjectileSpawner.h"
#include "game/slicing/SlicingConfig.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_COMPONENT(game::EnemyShoot);

void EnemyShoot::Reflect(TypeBuilder<EnemyShoot>& t) {
    t.Field("m_delay", &EnemyShoot::m_delay)
        .Field("m_waitAnimDelay", &EnemyShoot::m_waitAnimDelay)
        .Field("m_shootRange", &EnemyShoot::m_shootRange)
        .Field("m_shootMinRange", &EnemyShoot::m_shootMinRange)
        .Field("m_shootStraightForward", &EnemyShoot::m_shootStraightForward)
        .Field("m_useShootDir", &EnemyShoot::m_useShootDir)
        .Field("m_shootDir", &EnemyShoot::m_shootDir);
}

void EnemyShoot::OnCreate() {
    m_spawner.Reset(GetComponent<ProjectileSpawner>());
    m_animator.Reset(GetGameObject().GetComponentInChildren<Animator>(true));
}

void EnemyShoot::OnStart() {
    m_startConnection = LevelManager::OnGameplayStart().Connect([this] { OnGameplayStart(); });
    // A shooter that arrives after the start (a spawned enemy) starts with play already running.
    if (LevelManager* level = LevelManager::Instance(); level && level->IsGameplay()) OnGameplayStart();
}

void EnemyShoot::OnDestroy() {
    // The callback captures this, so it must not outlive the component.
    m_startConnection.Disconnect();
}

void EnemyShoot::OnGameplayStart() {
    float range = m_shootRange > 0 ? m_shootRange : SlicingData().m_enemyRangeStartShoot;
    // Kept squared so OnUpdate can compare without a square root: a range of 10 is stored as 100.
    m_currentMaxRange = range * range;
    m_timerDelay.Start(0);
    m_timerAnim.Start(0);
}

Vec3 EnemyShoot::ShotDirection(Vec3 target) const {
    // m_shootDir is used as authored, without this object's rotation. The alternative is the
    // reverse of the object's forward axis.
    if (m_shootStraightForward) return m_useShootDir ? SafeNormalize(m_shootDir) : -GetTransform().Forward();
    const ProjectileSpawner* spawner = m_spawner.Get();
    Vec3 from = spawner ? spawner->SpawnPosition() : GetTransform().Position();
    return SafeNormalize(target - from);
}

void EnemyShoot::OnUpdate() {
    // Both timers advance before the range check, so a pause or an aim also runs down while the
    // player is out of range.
    m_timerDelay.Update();
    m_timerAnim.Update();
    LevelManager* level = LevelManager::Instance();
    Player* player = level ? level->m_player.Get() : nullptr;
    ProjectileSpawner* spawner = m_spawner.Get();
    // Cleared first, so losing the player, the spawner or the range also ends the animation below.
    IsShooting = false;
    if (player && spawner) {
        Vec3 d = player->GetTransform().Position() - GetTransform().Position();
        float s = glm::dot(d, d);
        if (s < m_currentMaxRange && s > m_shootMinRange * m_shootMinRange) {
            IsShooting = m_timerDelay.Elapsed();
            if (IsShooting && !spawner->IsSpawningProjectiles) {
                // Starts the aim once per shot. Clearing m_hasShot keeps the next frames from
                // restarting the timer, which would put off the shot forever.
                if (m_hasShot && m_timerAnim.Elapsed()) {
                    m_timerAnim.Start(m_waitAnimDelay);
                    m_hasShot = false;
                }
                if (m_timerAnim.Elapsed()) {
                    ProjectileParam param;
                    param.direction = ShotDirection(player->GetProjectileTargetPos());
                    param.isPlayer = false;
                    param.owner.Reset(&GetGameObject());
                    spawner->SpawnProjectiles({param});
                    // The pause counts from the shot. Until it has elapsed IsShooting stays false,
                    // and m_hasShot makes the cycle begin with a fresh aim.
                    m_timerDelay.Start(m_delay);
                    m_hasShot = true;
                }
            }
        }
    }
    if (Animator* animator = m_animator.Get()) animator->SetBool("shooting", IsShooting);
}

}  // namespace game
