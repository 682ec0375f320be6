/*
 * Moves the camera by damping its local position towards one target, which OnStart sets to the
 * authored position and OnLevelCompleted moves further on. Two timers run beside the motion: the
 * delay timer holds back the move after a win, and the transition timer decides when the done
 * event is queued, whether or not the camera has arrived.
 */
#include "kit/camera/CameraTransition.h"

#include <limits>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::CameraTransition);

namespace {
bool s_initialScene = true;
}

bool CameraTransition::InitialScene() {
    return s_initialScene;
}
void CameraTransition::SetInitialScene(bool initial) {
    s_initialScene = initial;
}

void CameraTransition::OnStart() {
    m_screenShake.Reset(GetComponent<CameraScreenShake>());
    engine::Transform& t = GetTransform();
    m_gameplayStartPos = t.LocalPosition();
    // With the authored z at 0 and an offset of 30, the fly-in runs from -30 to 0 and the move
    // after a win from 0 to 30.
    t.SetLocalPosition(m_gameplayStartPos - m_targetPosOffset);
    m_animTargetPos = m_gameplayStartPos;
    if (s_initialScene) {
        s_initialScene = false;
        t.SetLocalPosition(m_animTargetPos);
        m_transitionTimer.Start(0);
    } else {
        m_transitionTimer.Start(m_smoothTime);
    }
}

void CameraTransition::UpdateManually() {
    CameraScreenShake* shake = m_screenShake.Get();
    if (shake) shake->UpdateManually();
    m_delayTimer.UpdateUnscaled();
    if (m_delayTimer.State() == TimerState::Running) return;
    if (m_delayTimer.Elapsed()) {
        // Stopping the timer keeps this branch to one pass; otherwise the transition timer would
        // restart every frame and never run out.
        m_delayTimer.Stop();
        m_transitionTimer.Start(m_smoothTime);
    }
    m_transitionTimer.UpdateUnscaled();
    if (m_transitionTimer.Elapsed()) {
        m_transitionTimer.Stop();
        auto done = std::make_unique<CameraTransitionDoneEvent>();
        done->isLevelStartTransition = m_isLevelStartTransition;
        EventManager::QueueEvent(std::move(done));
    }
    // Shake and damping write the same local position, so damping waits, then also removes the
    // displacement the shake left. The timers above have already advanced, so a shake does not
    // hold up the done event.
    if (shake && shake->IsShaking()) return;
    engine::Transform& t = GetTransform();
    t.SetLocalPosition(engine::SmoothDamp(t.LocalPosition(), m_animTargetPos, m_velocity, m_smoothTime,
                                          std::numeric_limits<float>::infinity(), engine::Time::DeltaTime()));
}

void CameraTransition::OnLevelCompleted() {
    m_animTargetPos = m_gameplayStartPos + m_targetPosOffset;
    m_velocity = engine::Vec3(0);
    m_delayTimer.Start(m_transitionDelay);
    m_isLevelStartTransition = false;
    if (CameraScreenShake* shake = m_screenShake.Get()) shake->StartShake(m_screenShakeReachedFinish);
}

}  // namespace kit
