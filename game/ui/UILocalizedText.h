#pragma once
// Shows a string-table text on the Text of its object, refreshed when the language changes. Optional
// upper-casing, because titles read louder in capitals and the tables keep sentence case.
#include <string>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "kit/locale/LocalizationData.h"

namespace game {

class UILocalizedText : public engine::Component {
  public:
    std::string m_key;
    bool m_upperCase = false;
    static void Reflect(engine::TypeBuilder<UILocalizedText>& t) {
        t.Field("m_key", &UILocalizedText::m_key).Field("m_upperCase", &UILocalizedText::m_upperCase);
    }
    void Refresh();

  protected:
    void OnEnable() override { Refresh(); }
    void OnUpdate() override;

  private:
    kit::LocalizationLanguage m_shownLanguage{};
    bool m_shown = false;
};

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
