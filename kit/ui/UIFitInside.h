#pragma once
// Scales a block laid out for one screen shape so that it fits whatever rectangle its parent has: a window
// designed for a tall phone screen keeps its layout, only smaller, on a wide one. The scale is uniform and
// never above m_maxScale; it follows the parent every frame (a resized window, a rotated phone).
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace kit {

class UIFitInside : public engine::Component {
  public:
    /// The size, in canvas units, the block was laid out in.
    engine::Vec2 m_designSize{1000, 1900};
    float m_maxScale = 1;

    static void Reflect(engine::TypeBuilder<UIFitInside>& t) {
        t.Field("m_designSize", &UIFitInside::m_designSize).Field("m_maxScale", &UIFitInside::m_maxScale);
    }

    /// The uniform scale that fits `design` inside `available`; 1 for an empty design.
    static float FitScale(engine::Vec2 design, engine::Vec2 available, float maxScale);
    void Apply();

  protected:
    void OnEnable() override { Apply(); }
    void OnLateUpdate() override { Apply(); }
};

}  // namespace kit
