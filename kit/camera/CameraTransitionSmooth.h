#pragma once
// Glides its camera between authored poses: position, rotation and (when the pose carries a camera) field
// of view, each smoothed on scaled time after every frame's updates.
#include <cstdint>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {
class Camera;
}

namespace kit {

class CameraTransitionSmooth : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> m_targets;
    float m_smoothTime = 1.0f;
    /// Pose taken at once on the first frame.
    int32_t m_initialTargetIndex = 0;
    float m_epsilonPosition = 0.001f;  ///< on the squared distance
    float m_epsilonRotation = 0.001f;  ///< degrees
    float m_epsilonFov = 0.001f;       ///< degrees

    /// Within every threshold of the current pose (as of the last update).
    bool HasReachedTarget = false;

    /// Heads for another pose. The current index changes nothing; an index without a pose is logged and
    /// ignored.
    void StartTransition(int32_t targetIndex);
    int32_t TargetIndex() const { return m_targetIndex; }

    static void Reflect(engine::TypeBuilder<CameraTransitionSmooth>& t) {
        t.Field("m_targets", &CameraTransitionSmooth::m_targets)
            .Field("m_smoothTime", &CameraTransitionSmooth::m_smoothTime)
            .Field("m_initialTargetIndex", &CameraTransitionSmooth::m_initialTargetIndex)
            .Field("m_epsilonPosition", &CameraTransitionSmooth::m_epsilonPosition)
            .Field("m_epsilonRotation", &CameraTransitionSmooth::m_epsilonRotation)
            .Field("m_epsilonFov", &CameraTransitionSmooth::m_epsilonFov);
    }

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnLateUpdate() override;

  private:
    engine::GameObject* Pose(int32_t index) const;

    engine::Ref<engine::Camera> m_camera;
    int32_t m_targetIndex = 0;
    engine::Vec3 m_velocity{0};
    engine::Quat m_deriv{0, 0, 0, 0};
    float m_fovVelocity = 0;
};

}  // namespace kit
