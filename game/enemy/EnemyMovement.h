#pragma once
// Walks an enemy towards the player on its rigid body once the player is within range, turns it to face
// the player, and pulls it down with its own gravity; on the path's raised banks, which have no colliders, it
// holds the enemy on the bank's top. Runs in the physics step.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {
class Rigidbody;
}

namespace game {

class EnemyMovement : public engine::Component {
  public:
    float m_moveSpeed = 1;
    float m_rotationSpeed = 10;
    /// Compared with the squared distance to the player: nearer than this it stands (0.1 is about 0.32 m).
    float m_animationMinVelocityToMove = 0.1f;
    /// 0 or less: the configuration's m_enemyRangeStartMove.
    float m_rangeToMove = 0;
    bool IsMoving = false;
    bool IsMovementEnabled = true;

    /// m_rangeToMove, or the configured default when it is 0 or less.
    float RangeToMove() const;

    static void Reflect(engine::TypeBuilder<EnemyMovement>& t);

  protected:
    void OnCreate() override;
    void OnPhysicsStep() override;

  private:
    engine::Ref<engine::Rigidbody> m_body;
    /// The last goal with a horizontal direction: kept while the player is straight above or below.
    engine::Quat m_goal{1, 0, 0, 0};
    bool m_hasGoal = false;
    /// The height content placed it at: the level's ground off the path's banks.
    float m_placedHeight = 0;
    bool m_placed = false;
};

}  // namespace game
