/*
 * Follows the pose at the current index by damping towards it in every late update, so a pose that
 * moves is tracked as well. StartTransition only changes the index and clears HasReachedTarget;
 * the damping velocities carry over, which keeps a change of target in mid-glide free of jerks.
 * OnLateUpdate then recomputes the flag from the remaining distance, angle and field of view.
 */
#include "kit/camera/CameraTransitionSmooth.h"

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "kit/camera/QuaternionUtil.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::CameraTransitionSmooth);

namespace {
// Degrees between two rotations, 0 when they count as equal.
float AngleBetween(engine::Quat a, engine::Quat b) {
    // A quaternion and its negation are the same rotation, hence the absolute value below. A dot
    // of 0.5 gives 2 * 60 = 120 degrees. The cut-off at 0.999999 corresponds to about 0.16
    // degrees, so smaller angles count as 0 and pass even a much finer threshold.
    float dot = glm::dot(a, b);
    if (dot > 0.999999f) return 0.0f;
    return 2.0f * std::acos(std::min(std::abs(dot), 1.0f)) * 57.29578f;
}
}  // namespace

void CameraTransitionSmooth::OnCreate() {
    m_camera.Reset(GetComponent<engine::Camera>());
}

engine::GameObject* CameraTransitionSmooth::Pose(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(m_targets.size())) return nullptr;
    return m_targets[static_cast<size_t>(index)].Get();
}

void CameraTransitionSmooth::StartTransition(int32_t targetIndex) {
    if (targetIndex == m_targetIndex) return;
    if (!Pose(targetIndex)) {
        engine::LogError("Camera pose {0} does not exist", targetIndex);
        return;
    }
    m_targetIndex = targetIndex;
    HasReachedTarget = false;
}

void CameraTransitionSmooth::OnStart() {
    // This replaces any index chosen before the first frame. Only position and rotation are taken
    // at once; the field of view eases in through OnLateUpdate.
    m_targetIndex = m_initialTargetIndex;
    if (engine::GameObject* pose = Pose(m_targetIndex)) {
        const engine::Transform& p = pose->GetTransform();
        GetTransform().SetPositionAndRotation(p.Position(), p.Rotation());
    }
}

void CameraTransitionSmooth::OnLateUpdate() {
    engine::GameObject* pose = Pose(m_targetIndex);
    // Without a pose the camera and HasReachedTarget both stay as they were.
    if (!pose) return;
    const engine::Transform& p = pose->GetTransform();
    engine::Transform& t = GetTransform();
    float dt = engine::Time::DeltaTime();
    const float noLimit = std::numeric_limits<float>::infinity();
    t.SetPosition(engine::SmoothDamp(t.Position(), p.Position(), m_velocity, m_smoothTime, noLimit, dt));
    t.SetRotation(QuaternionUtil::SmoothDamp(t.Rotation(), p.Rotation(), m_deriv, m_smoothTime));
    const engine::Camera* poseCamera = pose->GetComponent<engine::Camera>();
    engine::Camera* camera = m_camera.Get();
    if (poseCamera && camera)
        camera->m_fieldOfView = engine::SmoothDamp(camera->m_fieldOfView, poseCamera->m_fieldOfView,
                                                   m_fovVelocity, m_smoothTime, noLimit, dt);

    // The distance stays squared for the comparison: a threshold of 0.001 means about 0.032 units.
    engine::Vec3 d = t.Position() - p.Position();
    bool fovReached =
        !poseCamera || !camera || std::abs(camera->m_fieldOfView - poseCamera->m_fieldOfView) < m_epsilonFov;
    HasReachedTarget = glm::dot(d, d) < m_epsilonPosition &&
                       AngleBetween(t.Rotation(), p.Rotation()) < m_epsilonRotation && fovReached;
}

}  // namespace kit
