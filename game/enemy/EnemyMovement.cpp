#include "game/enemy/EnemyMovement.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"
#include "game/slicing/SlicingConfig.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_COMPONENT(game::EnemyMovement);

namespace {
// The enemy's own gravity, in m/s² whatever its mass.
constexpr float kGravity = 9.81f;
// Below this squared horizontal length the direction to the player has no heading.
constexpr float kMinHeading2 = 1e-10f;
// Squared horizontal speed below which a standing enemy is left alone.
constexpr float kMinSpeed2 = 1e-6f;
// Degrees from the goal at which the enemy counts as facing it.
constexpr float kFacingTolerance = 0.05f;
}  // namespace

void EnemyMovement::Reflect(TypeBuilder<EnemyMovement>& t) {
    t.Field("m_moveSpeed", &EnemyMovement::m_moveSpeed)
        .Field("m_rotationSpeed", &EnemyMovement::m_rotationSpeed)
        .Field("m_animationMinVelocityToMove", &EnemyMovement::m_animationMinVelocityToMove)
        .Field("m_rangeToMove", &EnemyMovement::m_rangeToMove);
}

void EnemyMovement::OnCreate() {
    m_body.Reset(GetComponent<Rigidbody>());
    if (Rigidbody* body = m_body.Get()) body->SetUseGravity(false);
}

void EnemyMovement::OnPhysicsStep() {
    Rigidbody* body = m_body.Get();
    if (!body) return;
    LevelManager* level = LevelManager::Instance();
    const Player* player = level ? level->m_player.Get() : nullptr;
    const float dt = Time::FixedDeltaTime();

    Vec3 position = body->Position();
    Vec3 d = player ? player->GetTransform().Position() - position : Vec3(0);
    Vec3 n = SafeNormalize(d);
    float s = glm::dot(d, d);
    float range = m_rangeToMove > 0 ? m_rangeToMove : SlicingData().m_enemyRangeStartMove;

    IsMoving = IsMovementEnabled && player && s < range * range && s > m_animationMinVelocityToMove &&
               m_moveSpeed > 0 && level->IsGameplay();
    if (IsMoving) {
        Vec3 step(n.x * m_moveSpeed, 0, n.z * m_moveSpeed);
        if (body->IsKinematic())
            body->MovePosition(position + step * dt);
        else
            body->SetVelocity(Vec3(step.x, body->Velocity().y, step.z));
    } else if (!body->IsKinematic()) {
        // Only when there is something to stop: touching the velocity wakes a body that has come to rest.
        Vec3 v = body->Velocity();
        if (v.x * v.x + v.z * v.z > kMinSpeed2) body->SetVelocity(Vec3(0, v.y, 0));
    }

    // The model faces its own backward axis, hence the half turn. With the player straight above or below
    // there is no heading: the last one stays.
    Vec3 heading(n.x, 0, n.z);
    if (player && glm::dot(heading, heading) > kMinHeading2) {
        m_goal = AngleAxis(180, Vec3(0, 1, 0)) * LookRotation(heading);
        m_hasGoal = true;
    }
    Quat current = body->Rotation();
    if (m_hasGoal && Angle(current, m_goal) > kFacingTolerance) {
        if (!body->IsKinematic()) body->SetAngularVelocity(Vec3(0));  // a capsule would otherwise tip over
        body->MoveRotation(Slerp(current, m_goal, m_rotationSpeed * dt));
    }
    // A body at rest on the ground stays asleep; its own gravity resumes when something wakes it.
    if (!body->IsKinematic() && !body->IsSleeping())
        body->AddForce(Vec3(0, -kGravity, 0), ForceMode::Acceleration);
}

}  // namespace game
