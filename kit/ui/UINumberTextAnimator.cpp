/*
 * Blends a start value into a target by timer progress and formats the result as text. Reset, Step
 * and StepBy all end in Apply, which recomputes the value from start and target, so rounding does
 * not build up from step to step.
 */
#include "kit/ui/UINumberTextAnimator.h"

#include <cmath>
#include <limits>

#include "engine/core/Format.h"

namespace kit {

void UINumberTextAnimator::Reset(double initialValue, bool isInteger, float duration, float epsilon) {
    m_timer.Start(0);
    m_targetValue = m_currentValue = m_startValue = initialValue;
    m_isInteger = isInteger;
    m_duration = duration;
    m_epsilon = epsilon;
    Apply();
}

void UINumberTextAnimator::SetTargetValue(double value) {
    // Lets an owner pass the same target every frame without restarting the count.
    if (std::abs(value - m_targetValue) < std::numeric_limits<float>::denorm_min()) return;
    m_startValue = m_currentValue;
    m_targetValue = value;
    m_timer.Start(m_duration);
}

bool UINumberTextAnimator::IsDone() const {
    return std::abs(m_currentValue - m_targetValue) < m_epsilon;
}

void UINumberTextAnimator::Step() {
    m_timer.UpdateUnscaled();
    Apply();
}

void UINumberTextAnimator::StepBy(float deltaTime) {
    m_timer.UpdateInternal(deltaTime);
    Apply();
}

void UINumberTextAnimator::Apply() {
    double t = m_timer.Progress();
    m_currentValue = t * m_targetValue + (1.0 - t) * m_startValue;
    // Snaps before rounding and moves the start as well, so further progress leaves the value at
    // the target.
    if (IsDone()) m_currentValue = m_startValue = m_targetValue;
    if (m_isInteger) m_currentValue = std::nearbyint(m_currentValue);
    m_text = m_isInteger ? engine::Format("{0}", static_cast<long long>(m_currentValue))
                         : engine::Format("{0}", m_currentValue);
}

}  // namespace kit
