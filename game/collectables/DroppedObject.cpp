/*
 * Launches a drop with random impulses, then steers it to the player by hand. Create must run
 * first, since OnUpdate does nothing until it has set m_created and started the timer. After the
 * wait, OnUpdate takes the body out of the simulation, moves it each frame and reports it once on
 * arrival.
 */
#include "game/collectables/DroppedObject.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_COMPONENT(game::DroppedObject);

Signal<>& DroppedObject::OnDropCollected() {
    static Signal<> s;
    return s;
}

void DroppedObject::Reflect(TypeBuilder<DroppedObject>& t) {
    t.Field("m_forceScale", &DroppedObject::m_forceScale)
        .Field("m_minYForceDir", &DroppedObject::m_minYForceDir)
        .Field("m_forwardForceScale", &DroppedObject::m_forwardForceScale)
        .Field("m_torqueScale", &DroppedObject::m_torqueScale)
        .Field("m_timeToCollect", &DroppedObject::m_timeToCollect)
        .Field("m_collectSpeed", &DroppedObject::m_collectSpeed)
        .Field("m_epsilon", &DroppedObject::m_epsilon);
}

void DroppedObject::Create(float moveDelay) {
    m_created = true;
    m_body.Reset(GetComponent<Rigidbody>());
    Transform& t = GetTransform();
    Vec3 euler = t.EulerAngles();
    euler.y = static_cast<float>(Random::Range(0, 360));
    t.SetEulerAngles(euler);
    if (Rigidbody* body = m_body.Get()) {
        Vec3 u = Random::InsideUnitSphere();
        // The floor applies after scaling and only to the upward part: with a scale of 5 and a
        // floor of 0.2, u.y = -0.6 gives 0.2 instead of -3, while 0.5 gives 2.5.
        body->AddForce(
            Vec3(u.x * m_forceScale, std::max(u.y * m_forceScale, m_minYForceDir), u.z * m_forceScale),
            ForceMode::Impulse);
        // Along the world's Z axis, whatever yaw was drawn above.
        body->AddForce(Vec3(0, 0, 1) * m_forwardForceScale, ForceMode::Impulse);
        body->AddTorque(Random::InsideUnitSphere() * m_torqueScale, ForceMode::Impulse);
    }
    m_timerCollect.Start(m_timeToCollect + moveDelay);
}

void DroppedObject::OnUpdate() {
    if (!m_created || m_collected) return;
    m_timerCollect.UpdateUnscaled();
    if (!m_timerCollect.Elapsed()) return;
    LevelManager* level = LevelManager::Instance();
    const Player* player = level ? level->m_player.Get() : nullptr;
    if (!player) return;  // nothing to fly to: it stays where physics left it
    Vec3 target = player->GetProjectileTargetPos();
    Transform& t = GetTransform();
    Vec3 v = target - t.Position();
    // Arrival is seen on the frame after the last step: with a speed of 10 and a still target 25
    // away, the distance goes 15, 5, 0, and the fourth frame collects.
    if (glm::length(v) > m_epsilon) {
        if (!m_flying) {
            m_flying = true;
            // Kinematic from here on, so gravity and collisions don't fight the positions written
            // below.
            if (Rigidbody* body = m_body.Get()) body->SetKinematic(true);
        }
        // Not past the aim point: at this speed a drop would otherwise overshoot and come back.
        t.SetPosition(MoveTowards(t.Position(), target, m_collectSpeed));
        return;
    }
    // Latched first, so a further update before the object is gone cannot report the drop twice.
    m_collected = true;
    OnDropCollected().Emit();
    Destroy(GetGameObject());
}

}  // namespace game
