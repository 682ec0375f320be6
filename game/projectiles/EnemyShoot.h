#pragma once
// Decides when an enemy shoots and where: from the start of play, while the player is within range (and
// beyond the minimum range), it repeats an aim of m_waitAnimDelay (the "shooting" animation), one shot
// through the spawner beside it, and a pause of m_delay. Timers on scaled time. Main thread.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/math/Math.h"
#include "kit/time/Timer.h"

namespace engine {
class Animator;
}

namespace game {

class ProjectileSpawner;

class EnemyShoot : public engine::Component {
  public:
    float m_delay = 2;
    float m_waitAnimDelay = 0;
    /// 0 or less: the configuration's m_enemyRangeStartShoot.
    float m_shootRange = 0;
    float m_shootMinRange = 0;
    bool m_shootStraightForward = false;
    bool m_useShootDir = true;
    engine::Vec3 m_shootDir{0, 0, -1};

    bool IsShooting = false;
    kit::Timer m_timerDelay, m_timerAnim;
    /// Squared; 0 until play starts, so nobody shoots before.
    float m_currentMaxRange = 0;
    bool m_hasShot = true;

    /// Where the next shot goes, from the spawn point towards `target` (or straight, when so authored).
    engine::Vec3 ShotDirection(engine::Vec3 target) const;

    static void Reflect(engine::TypeBuilder<EnemyShoot>& t);

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    void OnGameplayStart();

    engine::Ref<ProjectileSpawner> m_spawner;
    engine::Ref<engine::Animator> m_animator;
    engine::Connection m_startConnection;
};

}  // namespace game
