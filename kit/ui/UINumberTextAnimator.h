#pragma once
// A number that counts from where it is to a target over a fixed duration on unscaled time: the counter
// behind the coin and key texts. A new target mid-count continues from the current value. Plain object,
// stepped by its owner once a frame.
#include <string>

#include "kit/time/Timer.h"

namespace kit {

class UINumberTextAnimator {
  public:
    UINumberTextAnimator() = default;
    UINumberTextAnimator(double initialValue, bool isInteger, float duration, float epsilon) {
        Reset(initialValue, isInteger, duration, epsilon);
    }
    /// Jumps to `initialValue` with no count running.
    void Reset(double initialValue, bool isInteger, float duration, float epsilon);

    double TargetValue() const { return m_targetValue; }
    /// Starts a count towards `value`; a change below the smallest positive float is ignored.
    void SetTargetValue(double value);
    double CurrentValue() const { return m_currentValue; }
    bool IsDone() const;
    /// Advances the count by the frame's unscaled time and refreshes Text.
    void Step();
    /// Advances by `deltaTime` seconds (tests, and owners that keep their own clock).
    void StepBy(float deltaTime);

    const std::string& Text() const { return m_text; }
    bool IsInteger() const { return m_isInteger; }
    float Duration() const { return m_duration; }

  private:
    void Apply();

    std::string m_text = "0";
    double m_targetValue = 0;
    double m_currentValue = 0;
    double m_startValue = 0;
    bool m_isInteger = false;
    float m_duration = 0;
    float m_epsilon = 0;
    Timer m_timer;
};

}  // namespace kit
