/*
 * Keeps a camera's view within a box volume found in the scene. Init has to succeed first: it
 * finds the volume and its collider and stores the clamped start position, which UpdateManually
 * then holds on frozen axes. Both go through ClampCameraPosition, which shifts the wanted position
 * in viewport units, first for the volume's minimum corner and then for its maximum, and slides
 * the result along the view direction back to the wanted height.
 */
#include "kit/camera/CameraBounding.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "kit/camera/CameraBoundingVolume.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::CameraBoundingVolume);
ENGINE_REGISTER_COMPONENT(kit::CameraBounding);

namespace {
// Below this the forward direction counts as horizontal.
constexpr float kMinForwardY = 1e-4f;
}  // namespace

void CameraBounding::Init(engine::Vec3 desiredCameraPos) {
    m_camera.Reset(GetComponent<engine::Camera>());
    engine::Scene* scene = GetScene();
    CameraBoundingVolume* volume = scene ? scene->FindObjectOfType<CameraBoundingVolume>() : nullptr;
    if (!volume) {
        engine::LogError("Failed to find camera bounding volume by type!");
        return;
    }
    engine::BoxCollider* box = volume->GetComponent<engine::BoxCollider>();
    if (!box || !m_camera) {
        engine::LogError("The camera bounding needs a camera and a box collider on its volume");
        return;
    }
    // Stored only once volume, box and camera are all found, so after a failed Init UpdateManually
    // returns without moving the camera.
    m_boundingVolume.Reset(volume);
    m_boundingVolumeCollider.Reset(box);
    // Freezing is ignored here because this position is the one the frozen axes keep later. The
    // matrix is built here too, so later calls may pass updateMatrix as false.
    m_startPos = ClampCameraPosition(desiredCameraPos, true, true);
    GetTransform().SetPosition(m_startPos);
}

// Pass updateMatrix as true whenever the camera's direction or height has changed, since the
// stored matrix depends on both.
void CameraBounding::UpdateManually(engine::Vec3 desiredCameraPos, bool updateMatrix) {
    const CameraBoundingVolume* volume = m_boundingVolume.Get();
    if (!volume) return;
    engine::Vec3 p = ClampCameraPosition(desiredCameraPos, updateMatrix, false);
    GetTransform().SetPosition(
        {volume->FreezeCameraPosX ? m_startPos.x : p.x, p.y, volume->FreezeCameraPosZ ? m_startPos.z : p.z});
}

// World-aligned bounds around the box collider, which must be set. All eight corners are
// transformed, so a rotated or scaled box is still enclosed.
engine::Bounds CameraBounding::VolumeBounds() const {
    const engine::BoxCollider* box = m_boundingVolumeCollider.Get();
    const engine::Transform& t = box->GetTransform();
    engine::Vec3 half = box->m_size * 0.5f;
    engine::Bounds b{t.TransformPoint(box->m_center), engine::Vec3(0)};
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the signs: 5 is binary 101 and gives +x, -y, +z.
        engine::Vec3 corner(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
        b.Encapsulate(t.TransformPoint(box->m_center + corner));
    }
    return b;
}

engine::Vec3 CameraBounding::ClampCameraPosition(engine::Vec3 desiredCameraPos, bool updateMatrix,
                                                 bool ignoreFreeze) {
    // The clamps convert through the camera's own transform, so it has to stand at the wanted
    // position before they measure anything.
    GetTransform().SetPosition(desiredCameraPos);
    if (!m_boundingVolume || !m_boundingVolumeCollider || !m_camera) return desiredCameraPos;
    if (updateMatrix) {
        engine::Vec3 v = GetTransform().Forward();
        // The matrix divides by v.y, so a nearly horizontal view has no usable one.
        m_matrixValid = std::abs(v.y) >= kMinForwardY;
        if (m_matrixValid) {
            // With v = (0, -0.6, 0.8) and y = 10, the point (2, 13, 5) drops 3 units and so moves
            // 4 along z, to (2, 10, 9).
            float y = desiredCameraPos.y;
            // Moves a point along v onto the horizontal plane at the camera's height (glm is column-major).
            m_matrix = engine::Mat4(1, 0, 0, 0,                           // column 0
                                    -v.x / v.y, 0, -v.z / v.y, 0,         // column 1
                                    0, 0, 1, 0,                           // column 2
                                    v.x * y / v.y, y, v.z * y / v.y, 1);  // column 3
        }
    }
    if (!m_matrixValid) {
        if (!m_loggedHorizontal)
            engine::LogWarning("The camera looks horizontally: the bounding keeps the wanted position");
        m_loggedHorizontal = true;
        return desiredCameraPos;
    }
    engine::Bounds b = VolumeBounds();
    engine::Vec3 p = ClampBottomLeft(desiredCameraPos, b, ignoreFreeze);
    p = ClampTopRight(p, b, ignoreFreeze);
    engine::Vec4 moved = m_matrix * engine::Vec4(p, 1);
    return {moved.x, desiredCameraPos.y, moved.z};
}

// Viewport coordinates run from 0 to 1, so a minimum corner at x = 0.2 means a fifth of the view
// lies outside the volume on the left, and c is shifted by 0.2. Viewport y stands for world z
// here, hence the z freeze flag.
engine::Vec3 CameraBounding::ClampBottomLeft(engine::Vec3 c, const engine::Bounds& b,
                                             bool ignoreFreeze) const {
    const engine::Camera& cam = *m_camera.Get();
    const CameraBoundingVolume& volume = *m_boundingVolume.Get();
    engine::Vec3 v = cam.WorldToViewportPoint({b.Min().x, b.center.y, b.Min().z});
    if (v.x > 0 && (!volume.FreezeCameraPosX || ignoreFreeze))
        c = cam.ViewportToWorldPoint(cam.WorldToViewportPoint(c) + engine::Vec3(v.x, 0, 0));
    if (v.y > 0 && (!volume.FreezeCameraPosZ || ignoreFreeze))
        c = cam.ViewportToWorldPoint(cam.WorldToViewportPoint(c) + engine::Vec3(0, v.y, 0));
    return c;
}

engine::Vec3 CameraBounding::ClampTopRight(engine::Vec3 c, const engine::Bounds& b, bool ignoreFreeze) const {
    const engine::Camera& cam = *m_camera.Get();
    const CameraBoundingVolume& volume = *m_boundingVolume.Get();
    engine::Vec3 v = cam.WorldToViewportPoint({b.Max().x, b.center.y, b.Max().z});
    // How far the maximum corner lies inside the right edge: at x = 0.9, c is shifted back by 0.1.
    // Zero or less needs no shift.
    float dx = 1 - v.x;
    if (dx > 0 && (!volume.FreezeCameraPosX || ignoreFreeze))
        c = cam.ViewportToWorldPoint(cam.WorldToViewportPoint(c) - engine::Vec3(dx, 0, 0));
    float dy = 1 - v.y;
    if (dy > 0 && (!volume.FreezeCameraPosZ || ignoreFreeze))
        c = cam.ViewportToWorldPoint(cam.WorldToViewportPoint(c) - engine::Vec3(0, dy, 0));
    return c;
}

}  // namespace kit
