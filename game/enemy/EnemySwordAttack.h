#pragma once
// Swings the enemy's sword while the player is within range, standing still to do it when asked. The hurt
// comes from the sword (an EnemyHeldItem on the "EnemySword" layer) touching the player.

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"

namespace engine {
class Animator;
}

namespace game {

class EnemyMovement;

class EnemySwordAttack : public engine::Component {
  public:
    float m_startAttackRange = 7;
    bool m_stopMovementOnAttack = false;
    bool IsAttacking = false;

    static void Reflect(engine::TypeBuilder<EnemySwordAttack>& t);

  protected:
    void OnCreate() override;
    void OnUpdate() override;

  private:
    engine::Ref<engine::Animator> m_animator;
    engine::Ref<EnemyMovement> m_movement;
};

}  // namespace game
