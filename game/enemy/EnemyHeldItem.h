#pragma once
// Something an enemy holds (its sword, a shield, a bow), authored as a child of the enemy with its pose in
// the socket's space. A collider under the enemy's body would become part of that body, so on its first
// frame the item leaves the enemy and follows the model's socket as an object of its own. When its enemy
// is gone the item drops loose, no longer hurts, and goes a moment later.
#include <string>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"

namespace game {

class Enemy;

class EnemyHeldItem : public engine::Component {
  public:
    /// Name of the transform in the enemy's model that holds the item ("Hand_R", "Hand_L").
    std::string m_socket = "Hand_R";
    /// Seconds a dropped item lies on the ground.
    float m_dropLifetime = 2;

    static void Reflect(engine::TypeBuilder<EnemyHeldItem>& t) {
        t.Field("m_socket", &EnemyHeldItem::m_socket).Field("m_dropLifetime", &EnemyHeldItem::m_dropLifetime);
    }

    bool IsDropped() const { return m_dropped; }

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

  private:
    void Drop();
    engine::Ref<Enemy> m_enemy;
    bool m_detached = false;
    bool m_dropped = false;
};

}  // namespace game
