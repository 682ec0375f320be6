/*
 * Derives the object's rotation from the main camera in one of three modes, tried in order:
 * sprite, full, then a default that takes the camera's up. The optional pull towards the camera
 * comes first, because the full mode aims from the object's position.
 */
#include "kit/behaviours/BillboardRotator.h"

#include "engine/render/Camera.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::BillboardRotator);

void BillboardRotator::UpdateRotation() {
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    const engine::Transform& c = cam->GetTransform();
    engine::Transform& t = GetTransform();
    engine::Transform* parent = t.Parent();
    engine::Vec3 camForward = c.Forward();

    if (m_setPositionCloseToCamera) {
        // Without auto update the pull is relative to wherever the object is now.
        if (m_autoUpdate && parent) t.SetPosition(parent->Position());
        // With auto update and a parent, the position was just reset to the parent's, so the pull
        // does not add up over the frames.
        t.SetPosition(t.Position() + engine::SafeNormalize(-camForward) * m_slider);
    }
    if (m_spriteBillboard) {
        engine::Vec3 up = engine::ProjectOnPlane(parent ? parent->Forward() : engine::kForward, camForward);
        t.SetRotation(engine::LookRotation(-camForward, up));
        return;
    }
    if (m_fullBillboard) {
        t.LookAt(c.Position());
        if (m_invertForward) t.Rotate(engine::Vec3(0, 180, 0), engine::Space::Self);
        return;
    }
    t.SetRotation(engine::LookRotation(m_invertForward ? camForward : -camForward, c.Up()));
    // Only the default mode gets here, so the extra turn has no effect in the other two.
    t.Rotate(m_localEulerRotation, engine::Space::Self);
}

}  // namespace kit
