#pragma once
// The gameplay camera: while the level is in play it aims at the nearest camera target ahead (along world
// +Z), or straight along +Z, through the SmoothLookAt on its object, and narrows its field of view while
// slow motion runs. Anything below the level's root that carries a CameraTarget is considered, so spawned
// things (a projectile flying at the player, a temporary target where an enemy died) join by carrying one.
//
// It also owns the CameraTransition on its object or above it (the rig's fly-in and the glide on after a
// win): it steps it every frame, in play or not, and hands it the level's win.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "kit/events/EventManager.h"

namespace engine {
class Camera;
}
namespace kit {
class CameraTransition;
class SmoothLookAt;
}  // namespace kit

namespace game {

class EgoCamera : public engine::Component, public kit::IEventListener {
  public:
    float m_defaultFov = 80.0f;       ///< degrees
    float m_fovWhenStanding = 60.0f;  ///< degrees, while slow motion runs
    float m_fovSmoothTime = 0.5f;     ///< seconds
    /// Aim this far above a target's origin.
    float m_enemyTargetHeight = 0.5f;
    /// Smooth with unscaled time, so slow motion does not slow the camera; copied into the SmoothLookAt.
    bool m_useUnscaledTime = true;

    /// The look-and-zoom step of one frame (also run by OnUpdate).
    void Step();

    static void Reflect(engine::TypeBuilder<EgoCamera>& t) {
        t.Field("m_defaultFov", &EgoCamera::m_defaultFov)
            .Field("m_fovWhenStanding", &EgoCamera::m_fovWhenStanding)
            .Field("m_fovSmoothTime", &EgoCamera::m_fovSmoothTime)
            .Field("m_enemyTargetHeight", &EgoCamera::m_enemyTargetHeight)
            .Field("m_useUnscaledTime", &EgoCamera::m_useUnscaledTime);
    }

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    void OnEvent(const kit::BaseEvent& event) override;

    engine::Ref<kit::SmoothLookAt> m_smoothLookAt;
    engine::Ref<engine::Camera> m_camera;
    engine::Ref<kit::CameraTransition> m_transition;
    float m_fovVelocity = 0;
    bool m_listening = false;
};

}  // namespace game
