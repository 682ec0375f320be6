#include "game/enemy/EnemyMovement.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/Spline.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"
#include "game/slicing/SlicingConfig.h"
#include "kit/spline/Spline3DMovement.h"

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
// The raised stretches of the ride are earth banks without colliders, 4 m wide along the path.
constexpr float kBankHalfWidth = 2.0f;
// Metres per second at which an enemy rises onto or sinks to the ground it follows.
constexpr float kClimbSpeed = 4.0f;
// Feet within this of the ground stand on it; the physics settles smaller sinking into a collider.
constexpr float kGroundTolerance = 0.02f;

struct Ground {
    float height = 0;
    bool solid = false;  ///< a collider is there; else only the path's bank, which this movement holds up
};

// What the enemy at `feet` walks on: the top of the path's bank where it stands higher than the level's
// ground, which is where content placed the enemy. A dynamic body finds the ground itself; a ray for it
// would allocate every step.
bool FindGround(Vec3 feet, const Spline* path, float placedHeight, bool kinematic, Ground& ground) {
    if (path && path->Length() > 0) {
        Vec3 on = path->ProjectNearest(feet).sample.location;
        Vec3 across(on.x - feet.x, 0, on.z - feet.z);
        bool onBank = glm::dot(across, across) < kBankHalfWidth * kBankHalfWidth;
        if (onBank && on.y > placedHeight + kGroundTolerance) {
            ground = {on.y, false};
            return true;
        }
    }
    if (!kinematic) return false;
    ground = {placedHeight, true};
    return true;
}
}  // namespace

float EnemyMovement::RangeToMove() const {
    return m_rangeToMove > 0 ? m_rangeToMove : SlicingData().m_enemyRangeStartMove;
}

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
    float range = RangeToMove();

    IsMoving = IsMovementEnabled && player && s < range * range && s > m_animationMinVelocityToMove &&
               m_moveSpeed > 0 && level->IsGameplay();
    const kit::Spline3DMovement* ride = player ? player->m_splineMovement.Get() : nullptr;
    const Spline* path = ride ? ride->m_spline.Get() : nullptr;
    // A standing kinematic enemy stays where content put it; everything else follows the ground.
    Ground ground;
    if (!m_placed) {
        m_placedHeight = position.y;
        m_placed = true;
    }
    bool hasGround = (IsMoving || !body->IsKinematic()) &&
                     FindGround(position, path, m_placedHeight, body->IsKinematic(), ground);
    // Up or down to the ground, no faster than it climbs.
    float rise = hasGround ? std::clamp((ground.height - position.y) / dt, -kClimbSpeed, kClimbSpeed) : 0.0f;
    bool onGround = hasGround && position.y < ground.height + kGroundTolerance;
    bool held = onGround && !ground.solid;
    bool climbing = onGround && ground.height - position.y > kGroundTolerance;
    if (IsMoving) {
        Vec3 step(n.x * m_moveSpeed, 0, n.z * m_moveSpeed);
        if (body->IsKinematic())
            body->MovePosition(position + Vec3(step.x, rise, step.z) * dt);
        else
            body->SetVelocity(Vec3(step.x, held || climbing ? rise : body->Velocity().y, step.z));
    } else if (!body->IsKinematic()) {
        // Only when there is something to stop: touching the velocity wakes a body that has come to rest.
        Vec3 v = body->Velocity();
        if (v.x * v.x + v.z * v.z > kMinSpeed2 || climbing)
            body->SetVelocity(Vec3(0, held || climbing ? rise : v.y, 0));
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
    // A body at rest on the ground stays asleep; its own gravity resumes when something wakes it. On a
    // bank nothing holds the body up but this movement: no gravity there.
    if (!body->IsKinematic() && !body->IsSleeping() && !held)
        body->AddForce(Vec3(0, -kGravity, 0), ForceMode::Acceleration);
}

}  // namespace game
