/*
 * Records where and when a press begins, then on release, or on each held frame with
 * m_triggerOnHold, has Classify judge the move. CheckSwipe emits the event, and its result tells
 * OnUpdate whether to restart from the current point. Classify uses nothing but its arguments, so
 * it works without a component.
 */
#include "kit/behaviours/SwipeDetector.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::SwipeDetector);

std::optional<engine::Vec2> SwipeDetector::Classify(engine::Vec2 start, engine::Vec2 end, double seconds,
                                                    engine::Vec2 viewport, float swipeThreshold,
                                                    float timeThreshold) {
    if (timeThreshold != 0.0f && seconds > timeThreshold) return std::nullopt;
    // Keeps the divisions below from dividing by zero.
    if (viewport.x <= 0 || viewport.y <= 0) return std::nullopt;
    engine::Vec2 d = end - start;
    float fx = std::abs(d.x) / viewport.x;
    float fy = std::abs(d.y) / viewport.y;
    // The larger fraction picks the axis, and the comparisons are strict, so a tie gives no swipe.
    // On a 1000 by 500 viewport, a move of (30, 20) is 0.03 across but 0.04 up, which makes it an
    // upward swipe at the default threshold.
    if (fx > fy && fx > swipeThreshold) return engine::Vec2(d.x > 0 ? 1.0f : -1.0f, 0.0f);
    if (fy > fx && fy > swipeThreshold) return engine::Vec2(0.0f, d.y > 0 ? 1.0f : -1.0f);
    return std::nullopt;
}

bool SwipeDetector::CheckSwipe() {
    engine::Vec2 viewport(engine::Input::ScreenSize());
    if (engine::Camera* cam = engine::Camera::Main()) {
        engine::Rect r = cam->PixelRect();
        viewport = {r.width, r.height};
    }
    auto dir =
        Classify(m_startPos, m_endPos, m_endTime - m_startTime, viewport, m_swipeThreshold, m_timeThreshold);
    if (!dir) return false;
    OnSwipeEvent.Emit(SwipeEventData{*dir, m_startPos, m_endPos});
    return true;
}

void SwipeDetector::OnUpdate() {
    using engine::Input;
    double now = engine::Time::RealtimeSinceStartup();
    if (Input::GetPointerDown()) {
        m_startPos = Input::PointerPosition();
        m_startTime = now;
    }
    if (Input::GetPointerUp() || (m_triggerOnHold && Input::GetPointer())) {
        m_endPos = Input::PointerPosition();
        m_endTime = now;
        // Without a swipe the start stays put, so small moves over several held frames add up.
        if (CheckSwipe()) {
            // Holding on goes on from here, so one long drag gives a chain of swipes.
            m_startPos = m_endPos;
            m_startTime = m_endTime;
        }
    }
}

}  // namespace kit
