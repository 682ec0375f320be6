/*
 * Points the camera at the level's closest target and damps its field of view each frame, while
 * passing the win on to the transition. The references resolved at creation are used at start, on
 * each update and on the level-completed event. An empty reference disables only the part that
 * needs it.
 */
#include "game/camera/EgoCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/level/CameraTarget.h"
#include "game/level/LevelManager.h"
#include "kit/camera/CameraTransition.h"
#include "kit/camera/SmoothLookAt.h"
#include "kit/events/Events.h"
#include "kit/time/TimeScaleManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::EgoCamera);

namespace {
// The default change of 20 degrees over about half a second stays far below this, so the cap
// matters only for extreme settings.
constexpr float kMaxFovSpeed = 1000.0f;  // degrees per second
}

void EgoCamera::OnCreate() {
    m_smoothLookAt.Reset(GetComponent<kit::SmoothLookAt>());
    m_camera.Reset(GetComponent<engine::Camera>());
    m_transition.Reset(GetGameObject().GetComponentInParent<kit::CameraTransition>());
}

void EgoCamera::OnStart() {
    if (kit::SmoothLookAt* look = m_smoothLookAt.Get()) look->m_useUnscaledTime = m_useUnscaledTime;
    if (m_transition) {
        // Only a camera with a transition subscribes; m_listening records that, so OnDestroy
        // removes exactly what was added.
        kit::EventManager::AddListener(this, kit::EventId<kit::Event_LevelCompleted>());
        m_listening = true;
    }
}

void EgoCamera::OnDestroy() {
    if (m_listening) kit::EventManager::RemoveListener(this, kit::EventId<kit::Event_LevelCompleted>());
    m_listening = false;
}

void EgoCamera::OnEvent(const kit::BaseEvent& event) {
    if (!event.As<kit::Event_LevelCompleted>()) return;
    // The win of another level (one being replaced) is not this camera's.
    LevelManager* level = LevelManager::Instance();
    if (!level || !GetTransform().IsChildOf(level->GetTransform())) return;
    if (kit::CameraTransition* transition = m_transition.Get()) transition->OnLevelCompleted();
}

void EgoCamera::OnUpdate() {
    // Runs outside Step because Step returns early when the level is not in play, and the
    // transition must still advance then.
    if (kit::CameraTransition* transition = m_transition.Get()) transition->UpdateManually();
    Step();
}

void EgoCamera::Step() {
    LevelManager* level = LevelManager::Instance();
    if (!level || !level->IsGameplay()) return;
    float dt = m_useUnscaledTime ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
    engine::Vec3 position = GetTransform().Position();
    // This is both the direction handed to the target search and the fallback aim when the search
    // returns null.
    engine::Vec3 dir = engine::kForward;
    if (const CameraTarget* target = level->GetClosestCameraTarget(position, dir))
        dir = engine::SafeNormalize(target->GetTransform().Position() + engine::kUp * m_enemyTargetHeight -
                                    position);
    if (kit::SmoothLookAt* look = m_smoothLookAt.Get()) look->m_targetDir = dir;

    engine::Camera* camera = m_camera.Get();
    if (!camera) return;
    bool zoom = kit::TimeScaleManager::IsSlowMotionEnabled() && level->CameraFovZoomEnabled();
    float wanted = zoom ? m_fovWhenStanding : m_defaultFov;
    // m_fovVelocity carries the damping speed from frame to frame, so a zoom reversed halfway
    // turns round smoothly. With unscaled dt the zoom keeps its pace during slow motion.
    camera->m_fieldOfView =
        engine::SmoothDamp(camera->m_fieldOfView, wanted, m_fovVelocity, m_fovSmoothTime, kMaxFovSpeed, dt);
}

}  // namespace game
