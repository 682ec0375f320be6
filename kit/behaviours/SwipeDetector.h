#pragma once
// Reports four-way swipes of the primary pointer. Timing uses the real-time clock, not game time, so
// swipes work in slow motion and at pause.
#include <optional>

#include "engine/content/Reflection.h"
#include "engine/core/Signal.h"

namespace kit {

struct SwipeEventData {
    engine::Vec2 direction{0};      ///< (1, 0), (-1, 0), (0, 1) or (0, -1): right, left, up, down
    engine::Vec2 startMousePos{0};  ///< screen pixels, bottom-left origin
    engine::Vec2 endMousePos{0};
};

class SwipeDetector : public engine::Component {
  public:
    /// Fraction of the main camera's viewport (per axis) that a swipe must cross.
    float m_swipeThreshold = 0.01f;
    /// Longest swipe in real seconds; 0 means no limit.
    float m_timeThreshold = 0.3f;
    /// Check every frame while held, not only on release; each swipe found starts the next one.
    bool m_triggerOnHold = false;
    engine::Signal<const SwipeEventData&> OnSwipeEvent;

    /// The direction of a swipe from `start` to `end`, or none: too slow, too short, or as far across as
    /// up or down. `viewport` is the size in pixels that the distances are measured against.
    static std::optional<engine::Vec2> Classify(engine::Vec2 start, engine::Vec2 end, double seconds,
                                                engine::Vec2 viewport, float swipeThreshold,
                                                float timeThreshold);

    static void Reflect(engine::TypeBuilder<SwipeDetector>& t) {
        t.Field("m_swipeThreshold", &SwipeDetector::m_swipeThreshold)
            .Field("m_timeThreshold", &SwipeDetector::m_timeThreshold)
            .Field("m_triggerOnHold", &SwipeDetector::m_triggerOnHold);
    }

  protected:
    void OnUpdate() override;

  private:
    bool CheckSwipe();

    engine::Vec2 m_startPos{0}, m_endPos{0};
    double m_startTime = 0, m_endTime = 0;
};

}  // namespace kit
