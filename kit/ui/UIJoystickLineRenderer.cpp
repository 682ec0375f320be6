/*
 * Draws the drag line by feeding projected pointer positions to a LineRenderer. OnCreate prepares
 * the line and hides it; OnUpdate fixes the first two points on a press, moves the third while the
 * pointer is held and hides the line on release.
 */
#include "kit/ui/UIJoystickLineRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIJoystickLineRenderer);

namespace {
constexpr int kPoints = 3;
constexpr int kCapVertices = 10;
}  // namespace

void UIJoystickLineRenderer::Reflect(engine::TypeBuilder<UIJoystickLineRenderer>& t) {
    t.Field("m_cameraOffsetScale", &UIJoystickLineRenderer::m_cameraOffsetScale)
        .Field("m_offset", &UIJoystickLineRenderer::m_offset)
        .Field("m_lineRenderer", &UIJoystickLineRenderer::m_lineRenderer);
}

void UIJoystickLineRenderer::OnCreate() {
    if (!m_lineRenderer) m_lineRenderer.Reset(GetGameObject().GetComponent<engine::LineRenderer>());
    if (engine::LineRenderer* line = m_lineRenderer.Get()) {
        // The point count must be set before OnUpdate writes points 0 to 2.
        line->SetPositionCount(kPoints);
        line->m_useWorldSpace = true;
        line->m_numCapVertices = kCapVertices;
        line->SetEnabled(false);
    }
}

bool UIJoystickLineRenderer::PointerToWorld(engine::Vec2 screen, engine::Vec3& world) const {
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return false;
    // Projected at the offset's depth: at depth 0 a perspective camera would put every pixel on its own
    // position, and the line would never follow the finger.
    world = camera->ScreenToWorldPoint(engine::Vec3(screen, m_cameraOffsetScale));
    return true;
}

void UIJoystickLineRenderer::OnUpdate() {
    engine::LineRenderer* line = m_lineRenderer.Get();
    if (!line || engine::Time::TimeScale() == 0) return;
    engine::Vec2 pointer = engine::Input::PointerPosition();
    // The start is stored in world space, so it stays put if the camera moves during the drag.
    // m_offset is read only here, so a change shows on the next press.
    if (engine::Input::GetPointerDown() && PointerToWorld(pointer, m_startPos)) {
        line->SetEnabled(true);
        m_endPos = m_startPos;
        line->SetPosition(0, m_startPos);
        line->SetPosition(1, m_startPos + m_offset);
        line->SetPosition(2, m_endPos);
    }
    // An enabled line marks a drag in progress: a press that could not be projected leaves it off,
    // and holding then draws nothing.
    if (engine::Input::GetPointer() && line->Enabled() && PointerToWorld(pointer, m_endPos))
        line->SetPosition(2, m_endPos);
    // Handled last, so a press and release within one frame still ends hidden.
    if (engine::Input::GetPointerUp()) line->SetEnabled(false);
}

}  // namespace kit
