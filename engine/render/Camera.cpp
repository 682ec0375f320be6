/*
 * Lists cameras with their scene while they are enabled and converts points between world,
 * viewport and screen space. The conversions share one chain: the target size and m_rect give the
 * pixel rectangle, that gives the aspect, and the aspect feeds the field of view and the
 * projection. Nothing is cached, so a change of field, target or transform shows in the next call.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/RenderScene.h"
#include "engine/render/Renderer.h"

namespace engine {

// The numbers must match the order of the enumerators in CameraClearFlags.
ENGINE_REGISTER_ENUM(engine::CameraClearFlags,
                     {{"Skybox", 0}, {"SolidColor", 1}, {"Depth", 2}, {"Nothing", 3}});
ENGINE_REGISTER_COMPONENT(engine::Camera);

void Camera::Reflect(TypeBuilder<Camera>& t) {
    // m_targetTexture is not among the reflected fields.
    t.Field("m_fieldOfView", &Camera::m_fieldOfView)
        .Field("m_referenceAspect", &Camera::m_referenceAspect)
        .Field("m_nearClipPlane", &Camera::m_nearClipPlane)
        .Field("m_farClipPlane", &Camera::m_farClipPlane)
        .Field("m_rect", &Camera::m_rect)
        .Field("m_depth", &Camera::m_depth)
        .Field("m_clearFlags", &Camera::m_clearFlags)
        .Field("m_backgroundColor", &Camera::m_backgroundColor)
        .Field("m_cullingMask", &Camera::m_cullingMask)
        .Field("m_orthographic", &Camera::m_orthographic)
        .Field("m_orthographicSize", &Camera::m_orthographicSize)
        .Field("m_renderShadows", &Camera::m_renderShadows);
}

Camera::~Camera() {
    // Disabling, destroying and destruction can each reach Unlist for the same camera, so it has
    // to accept one that is no longer listed.
    RenderScene::Unlist(*this);
}

void Camera::OnEnable() {
    RenderScene::List(*this);
}
void Camera::OnDisable() {
    RenderScene::Unlist(*this);
}
void Camera::OnDestroy() {
    RenderScene::Unlist(*this);
}

void Camera::AllCameras(std::vector<Camera*>& out) {
    out.clear();
    RenderScene::ForEachLoaded(
        [&](RenderScene& s) { out.insert(out.end(), s.Cameras().begin(), s.Cameras().end()); });
}

Camera* Camera::Main() {
    Camera* tagged = nullptr;
    Camera* first = nullptr;
    // The scan covers every loaded scene, so a tagged camera in a later scene still beats an
    // untagged one found earlier.
    RenderScene::ForEachLoaded([&](RenderScene& s) {
        for (Camera* c : s.Cameras()) {
            if (!c->IsActiveAndEnabled()) continue;
            if (!first) first = c;
            if (!tagged && c->GetGameObject().CompareTag("MainCamera")) tagged = c;
        }
    });
    return tagged ? tagged : first;
}

IVec2 Camera::TargetSize() const {
    if (m_targetTexture) return {m_targetTexture->Width(), m_targetTexture->Height()};
    // Without a renderer the size known to the input system stands in.
    if (Renderer* r = Renderer::Current()) return r->ScreenSize();
    return Input::ScreenSize();
}

Rect Camera::PixelRect() const {
    IVec2 t = TargetSize();
    Rect n = m_rect;
    // The edges are clamped, not the width: x 0.5 with width 0.8 ends at 1, so on a 1000 pixel
    // target it covers 500. The minimum of one pixel keeps later divisions by width and height
    // away from zero.
    float x0 = Clamp01(n.x), y0 = Clamp01(n.y);
    float x1 = Clamp01(n.x + n.width), y1 = Clamp01(n.y + n.height);
    return {x0 * t.x, y0 * t.y, std::max(1.0f, (x1 - x0) * t.x), std::max(1.0f, (y1 - y0) * t.y)};
}

float Camera::Aspect() const {
    Rect r = PixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

float Camera::VerticalFieldOfView() const {
    constexpr float kMin = 0.01f, kMax = 179.0f;
    float fov = std::clamp(m_fieldOfView, kMin, kMax);
    float aspect = Aspect();
    // Example for the narrow case: 90 degrees at reference aspect 1, shown at aspect 0.5, gives a
    // half height of 1 * 1 / 0.5 = 2 and so about 126.9 degrees, while the half width stays 2 *
    // 0.5 = 1.
    if (m_referenceAspect <= 0 || aspect >= m_referenceAspect) return fov;
    // Same horizontal half-width at unit depth as at the reference aspect: tan(v/2) * aspect stays fixed.
    float halfHeight = std::tan(fov * kDeg2Rad * 0.5f) * m_referenceAspect / aspect;
    return std::clamp(2.0f * std::atan(halfHeight) * kRad2Deg, kMin, kMax);
}

Mat4 Camera::WorldToCameraMatrix() const {
    const Transform& t = GetTransform();
    // Scale does not change what a camera sees.
    return glm::inverse(TRS(t.Position(), t.Rotation(), Vec3(1)));
}

Mat4 Camera::ProjectionMatrix() const {
    // Keeps near above zero and far beyond near, without which the projection would divide by
    // zero.
    float n = std::max(m_nearClipPlane, 1e-4f);
    float f = std::max(m_farClipPlane, n + 1e-3f);
    if (m_orthographic) {
        float h = m_orthographicSize, w = h * Aspect();
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    return glm::perspectiveLH_NO(VerticalFieldOfView() * kDeg2Rad, Aspect(), n, f);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec4 view = WorldToCameraMatrix() * Vec4(world, 1.0f);
    Vec4 clip = ProjectionMatrix() * view;
    // Points behind a perspective camera mirror through w < 0; keep the sign of the division honest.
    float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
    Vec2 ndc = Vec2(clip) / w;
    // Returns the distance along the forward axis, not clip depth, which is the z that
    // ViewportToWorldPoint expects back.
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 vp) const {
    float z = vp.z;
    Vec2 ndc(vp.x * 2 - 1, vp.y * 2 - 1);
    Vec3 view;
    if (m_orthographic) {
        float h = m_orthographicSize;
        view = {ndc.x * h * Aspect(), ndc.y * h, z};
    } else {
        // At distance z the view is z * t high on each side of the axis. With 90 degrees, aspect 2
        // and z 10, viewport point (1, 0.5) lands at (20, 0, 10) in camera space.
        float t = std::tan(VerticalFieldOfView() * kDeg2Rad * 0.5f);
        view = {ndc.x * z * t * Aspect(), ndc.y * z * t, z};
    }
    const Transform& tr = GetTransform();
    // Leaves out the transform's scale, as WorldToCameraMatrix does, so the two directions stay
    // inverse.
    return tr.Position() + tr.Rotation() * view;
}

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
    Rect r = PixelRect();
    return {(s.x - r.x) / r.width, (s.y - r.y) / r.height, s.z};
}
Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
    Rect r = PixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}
Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(Vec2 vp) const {
    const Transform& tr = GetTransform();
    if (m_orthographic) {
        Vec3 origin = ViewportToWorldPoint(Vec3(vp, m_nearClipPlane));
        return {origin, SafeNormalize(tr.Forward())};
    }
    Vec3 origin = tr.Position();
    // Any positive depth gives the same direction here; 1 is simply convenient.
    return {origin, SafeNormalize(ViewportToWorldPoint(Vec3(vp, 1.0f)) - origin)};
}
Ray Camera::ScreenPointToRay(Vec2 s) const {
    return ViewportPointToRay(Vec2(ScreenToViewportPoint(Vec3(s, 0))));
}

void Camera::Render() {
    // Does nothing when there is no current renderer.
    if (Renderer* r = Renderer::Current()) r->RenderCamera(*this);
}

}  // namespace engine
