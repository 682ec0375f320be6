#pragma once
// The camera's fly-in at a level's start and its glide on after a win, with a shake at the win. Positions
// are in the parent's space, so a camera that rides with the player keeps riding during both moves.
//
// On its first frame the camera is put m_targetPosOffset before its authored (gameplay) position and
// glides there; the very first level of a run starts in place instead. OnLevelCompleted waits
// m_transitionDelay, shakes, and glides on by the same offset past the gameplay position. Each move ends
// with one CameraTransitionDoneEvent, m_smoothTime after it started. The owner calls UpdateManually every
// frame.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "kit/camera/CameraScreenShake.h"
#include "kit/time/Timer.h"

namespace kit {

class CameraTransition : public engine::Component {
  public:
    float m_transitionDelay = 1.0f;  ///< unscaled seconds after a win before the camera moves
    float m_smoothTime = 0.5f;       ///< smoothing time, and the time until the done event
    engine::Vec3 m_targetPosOffset{0, 0, 30};
    CameraScreenShakeParams m_screenShakeReachedFinish;

    void UpdateManually();
    void OnLevelCompleted();

    engine::Vec3 GameplayStartPos() const { return m_gameplayStartPos; }
    engine::Vec3 AnimTargetPos() const { return m_animTargetPos; }

    /// True until the first CameraTransition of the run has had its first frame.
    static bool InitialScene();
    /// Tests: the next CameraTransition counts as the run's first again, or not.
    static void SetInitialScene(bool initial);

    static void Reflect(engine::TypeBuilder<CameraTransition>& t) {
        t.Field("m_transitionDelay", &CameraTransition::m_transitionDelay)
            .Field("m_smoothTime", &CameraTransition::m_smoothTime)
            .Field("m_targetPosOffset", &CameraTransition::m_targetPosOffset)
            .Field("m_screenShakeReachedFinish", &CameraTransition::m_screenShakeReachedFinish);
    }

  protected:
    void OnStart() override;

  private:
    engine::Vec3 m_gameplayStartPos{0};
    engine::Vec3 m_animTargetPos{0};
    engine::Vec3 m_velocity{0};
    Timer m_delayTimer;
    Timer m_transitionTimer;
    bool m_isLevelStartTransition = true;
    engine::Ref<CameraScreenShake> m_screenShake;
};

}  // namespace kit
