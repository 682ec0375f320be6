#pragma once
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace game {

/// Press feedback: the object shrinks a little while pressed and springs back on release (unscaled).
class UIButtonPressScale : public engine::Component,
                           public engine::IPointerDownHandler,
                           public engine::IPointerUpHandler {
  public:
    float m_pressedScale = 0.92f;
    float m_duration = 0.08f;
    static void Reflect(engine::TypeBuilder<UIButtonPressScale>& t) {
        t.Field("m_pressedScale", &UIButtonPressScale::m_pressedScale)
            .Field("m_duration", &UIButtonPressScale::m_duration);
    }
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

  protected:
    void OnDisable() override;
};

}  // namespace game
