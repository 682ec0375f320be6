#pragma once
// A drag line in the world: on a press it shows a three-point line from where the finger went down (pushed
// into the scene along the main camera's view) to where it is now, and hides it on release. Ignores input
// while the time scale is 0. Main thread only.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/render/LineRenderer.h"

namespace kit {

class UIJoystickLineRenderer : public engine::Component {
  public:
    /// Distance in front of the camera at which the pointer meets the world.
    float m_cameraOffsetScale = 10.0f;
    /// Point 1 is point 0 plus this.
    engine::Vec3 m_offset{0};
    /// The line; the one on this object when empty.
    engine::Ref<engine::LineRenderer> m_lineRenderer;

    static void Reflect(engine::TypeBuilder<UIJoystickLineRenderer>& t);

    engine::Vec3 StartPos() const { return m_startPos; }
    engine::Vec3 EndPos() const { return m_endPos; }
    /// The pointer at `screen` in the world, or false without a main camera.
    bool PointerToWorld(engine::Vec2 screen, engine::Vec3& world) const;

  protected:
    void OnCreate() override;
    void OnUpdate() override;

  private:
    engine::Vec3 m_startPos{0};
    engine::Vec3 m_endPos{0};
};

}  // namespace kit
