/*
 * While the pointer is held, keeps the object under it on a plane facing the main camera. Release
 * sets m_done, which ends the following, and the object is destroyed once its particle system is
 * no longer alive, or at once if it has none.
 */
#include "kit/behaviours/SwipeTrail.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::SwipeTrail);

engine::Vec3 SwipeTrail::PointOnPlane(const engine::Camera& camera, engine::Vec2 screen) {
    engine::Plane plane;
    plane.normal = -camera.GetTransform().Forward();
    plane.distance = 1.0f;
    engine::Ray ray = camera.ScreenPointToRay(screen);
    float denom = glm::dot(plane.normal, ray.direction);
    if (std::abs(denom) < 1e-6f) return engine::Vec3(0);
    // One unit along the ray changes the signed distance by denom, so this t brings it to zero:
    // distance 4 with denom -0.5 gives 8. A negative t means the plane lies behind the ray's
    // origin.
    float t = -plane.SignedDistance(ray.origin) / denom;
    return t >= 0 ? ray.GetPoint(t) : engine::Vec3(0);
}

void SwipeTrail::OnUpdate() {
    auto* ps = GetComponent<engine::ParticleSystem>();
    if (!ps || !ps->IsAlive()) {
        engine::Destroy(GetGameObject());
        return;
    }
    if (m_done) return;
    if (engine::Input::GetPointerUp()) {
        m_done = true;
        return;
    }
    if (!engine::Input::GetPointer()) return;
    if (engine::Camera* cam = engine::Camera::Main())
        GetTransform().SetPosition(PointOnPlane(*cam, engine::Input::PointerPosition()));
}

}  // namespace kit
