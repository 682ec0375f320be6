#pragma once
// Holds the toolkit scroll rectangle on the same object at a fixed normalised position for a short while
// after StartFix, for example while its content is rebuilt and would otherwise jump. Steps on unscaled
// time. Main thread only.
#include "engine/content/Reflection.h"
#include "engine/ui/ScrollRect.h"
#include "kit/time/Timer.h"

namespace kit {

class AutoScrollFixer : public engine::Component {
  public:
    bool m_fixHorizontal = true;
    bool m_fixVertical = false;
    float m_horizontalNormalizedPosition = 0;
    float m_verticalNormalizedPosition = 0;
    /// Seconds of unscaled time the position is held.
    float m_duration = 0.1f;

    static void Reflect(engine::TypeBuilder<AutoScrollFixer>& t) {
        t.Field("m_fixHorizontal", &AutoScrollFixer::m_fixHorizontal)
            .Field("m_fixVertical", &AutoScrollFixer::m_fixVertical)
            .Field("m_horizontalNormalizedPosition", &AutoScrollFixer::m_horizontalNormalizedPosition)
            .Field("m_verticalNormalizedPosition", &AutoScrollFixer::m_verticalNormalizedPosition)
            .Field("m_duration", &AutoScrollFixer::m_duration);
    }

    void StartFix() { m_timer.Start(m_duration); }
    bool IsFixing() const { return m_timer.State() != TimerState::Disabled; }

  protected:
    void OnCreate() override {
        m_scrollRect = engine::Ref<engine::ScrollRect>(GetComponent<engine::ScrollRect>());
    }
    void OnUpdate() override;

  private:
    engine::Ref<engine::ScrollRect> m_scrollRect;
    Timer m_timer;
};

}  // namespace kit
