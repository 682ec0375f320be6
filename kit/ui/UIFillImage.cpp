/*
 * Moves an image's fill towards a target and tints it for a while when the target changes. A new
 * target sets the color and starts the timer; the update then glides the fill and runs the flash
 * in two legs, to the flash color and back to the default. The fill and color found at creation
 * are the defaults that each enable restores.
 */
#include "kit/ui/UIFillImage.h"

#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIFillImage);

void UIFillImage::Reflect(engine::TypeBuilder<UIFillImage>& t) {
    t.Field("m_smoothTime", &UIFillImage::m_smoothTime)
        .Field("m_colorAnimDuration", &UIFillImage::m_colorAnimDuration)
        .Field("m_colorPositive", &UIFillImage::m_colorPositive)
        .Field("m_colorNegative", &UIFillImage::m_colorNegative);
}

void UIFillImage::OnCreate() {
    m_image.Reset(GetGameObject().GetComponent<engine::UiImage>());
    if (engine::UiImage* image = m_image.Get()) {
        m_fillAmountDefault = m_targetValue = image->FillAmount();
        m_colorDefault = m_targetColor = image->GetColor();
    }
}

void UIFillImage::OnEnable() {
    m_colorTimer.Stop();
    m_backToDefaultColor = false;
    m_velocity = 0;
    m_targetValue = m_fillAmountDefault;
    m_targetColor = m_colorDefault;
    if (engine::UiImage* image = m_image.Get()) {
        image->SetColor(m_colorDefault);
        image->SetFillAmount(m_fillAmountDefault);
    }
}

void UIFillImage::SetTargetValue(float value) {
    value = engine::Clamp01(value);
    // Setting the same target again, even every frame, leaves a running flash alone.
    if (value == m_targetValue) return;
    // Compared with the old target, not with the fill on screen, so this must come before the
    // target is overwritten.
    m_targetColor = value > m_targetValue ? m_colorPositive : m_colorNegative;
    m_backToDefaultColor = false;
    m_colorTimer.Start(std::max(0.0f, m_colorAnimDuration));
    m_targetValue = value;
}

void UIFillImage::SetValueImmediate(float value) {
    m_targetValue = engine::Clamp01(value);
    m_velocity = 0;
    if (engine::UiImage* image = m_image.Get()) image->SetFillAmount(m_targetValue);
}

void UIFillImage::OnUpdate() {
    engine::UiImage* image = m_image.Get();
    if (!image) return;
    float fill = m_smoothTime > 0
                     ? engine::SmoothDamp(image->FillAmount(), m_targetValue, m_velocity, m_smoothTime,
                                          std::numeric_limits<float>::infinity(), engine::Time::DeltaTime())
                     : m_targetValue;
    image->SetFillAmount(fill);

    if (m_colorTimer.State() == TimerState::Disabled) return;
    m_colorTimer.UpdateUnscaled();
    // Blends from the color already on screen, so the change runs ahead of the timer: progress
    // 0.25 and then 0.5 gives 0.25 and then 0.25 + 0.75 * 0.5 = 0.625 of the way.
    image->SetColor(engine::Color::Lerp(image->GetColor(), m_targetColor, m_colorTimer.Progress()));
    if (!m_colorTimer.Elapsed()) return;
    if (m_backToDefaultColor) {
        m_colorTimer.Stop();
        m_backToDefaultColor = false;
        image->SetColor(m_colorDefault);
        return;
    }
    m_backToDefaultColor = true;
    m_targetColor = m_colorDefault;
    m_colorTimer.Start(std::max(0.0f, m_colorAnimDuration));
}

}  // namespace kit
