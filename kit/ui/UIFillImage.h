#pragma once
// A filled bar that glides to its value and flashes on changes: a rise flashes m_colorPositive, a fall
// m_colorNegative, each over m_colorAnimDuration there and again back. The fill glides on scaled time (a
// paused game holds the bar), the flash on unscaled time. Durations of 0 or less act at once.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/ui/UiImage.h"
#include "kit/time/Timer.h"

namespace kit {

class UIFillImage : public engine::Component {
  public:
    float m_smoothTime = 0.5f;
    float m_colorAnimDuration = 0.5f;
    engine::Color m_colorPositive{0, 1, 0, 1};
    engine::Color m_colorNegative{1, 0, 0, 1};

    static void Reflect(engine::TypeBuilder<UIFillImage>& t);

    /// The filled image on the same object (taken when created).
    engine::UiImage* Image() const { return m_image.Get(); }
    float TargetValue() const { return m_targetValue; }
    /// Clamped to 0..1. A different value starts a flash and becomes the glide's target.
    void SetTargetValue(float value);
    /// Shows `value` at once, without a flash.
    void SetValueImmediate(float value);
    bool IsFlashing() const { return m_colorTimer.State() == TimerState::Running; }

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

  private:
    engine::Ref<engine::UiImage> m_image;
    float m_targetValue = 0;
    float m_velocity = 0;
    engine::Color m_targetColor = engine::Color::White();
    engine::Color m_colorDefault = engine::Color::White();
    Timer m_colorTimer;
    bool m_backToDefaultColor = false;
    float m_fillAmountDefault = 0;
};

}  // namespace kit
