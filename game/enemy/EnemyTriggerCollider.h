#pragma once
// A trigger volume on an enemy: the blade entering it kills the enemy at once when asked (the enemy falls as
// a ragdoll, pushed away from the blade), and the player's projectiles entering it hurt or cut the enemy.
// Trigger callbacks come from the physics step, on the main thread.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"

namespace game {

class Enemy;
class HealthComponent;

class EnemyTriggerCollider : public engine::Component {
  public:
    bool m_killOnSwordCollision = false;

    static void Reflect(engine::TypeBuilder<EnemyTriggerCollider>& t) {
        t.Field("m_killOnSwordCollision", &EnemyTriggerCollider::m_killOnSwordCollision);
    }

  protected:
    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    engine::Ref<Enemy> m_enemy;
    engine::Ref<HealthComponent> m_health;
};

}  // namespace game
