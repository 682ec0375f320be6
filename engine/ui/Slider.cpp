/*
 * Turns pointer positions into a value within a range and mirrors that value in the anchors of the
 * fill and handle. Presses and drags go through FromPointer to SetValue, and both public setters
 * end in Set, which constrains, stores, shows and finally notifies.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Reflection.h"
#include "engine/core/GameObject.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Slider);

void Slider::Reflect(TypeBuilder<Slider>& t) {
    t.Base<Selectable>()
        .Field("m_minValue", &Slider::m_minValue)
        .Field("m_maxValue", &Slider::m_maxValue)
        .Field("m_value", &Slider::m_value)
        .Field("m_wholeNumbers", &Slider::m_wholeNumbers)
        .Field("m_fillRect", &Slider::m_fillRect)
        .Field("m_handleRect", &Slider::m_handleRect)
        .Field("onValueChanged", &Slider::onValueChanged);
}

float Slider::NormalizedValue() const {
    float span = m_maxValue - m_minValue;
    // Written as a negated test so that a NaN span also gives 0.
    if (!(std::abs(span) > 0)) return 0;
    // Reversed ends work: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
    return std::clamp((m_value - m_minValue) / span, 0.0f, 1.0f);
}

void Slider::SetValue(float value) {
    Set(value, true);
}
void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

void Slider::Set(float value, bool notify) {
    if (std::isnan(value)) return;
    // std::clamp needs its bounds in order, while m_minValue may be the larger.
    float lo = std::min(m_minValue, m_maxValue), hi = std::max(m_minValue, m_maxValue);
    value = std::clamp(value, lo, hi);
    if (m_wholeNumbers) value = std::nearbyint(value);
    bool changed = value != m_value;
    m_value = value;
    // Runs even for an unchanged value, which refreshes the anchors after the range was edited.
    // The value is stored and shown before listeners run.
    ShowValue();
    if (changed && notify) onValueChanged.Invoke(value);
}

void Slider::ShowValue() {
    float t = NormalizedValue();
    if (RectTransform* fill = m_fillRect.Get()) {
        fill->SetAnchorMin({0, fill->AnchorMin().y});
        fill->SetAnchorMax({t, fill->AnchorMax().y});
    }
    if (RectTransform* handle = m_handleRect.Get()) {
        // Equal left and right anchors make the handle follow a point rather than stretch.
        handle->SetAnchorMin({t, handle->AnchorMin().y});
        handle->SetAnchorMax({t, handle->AnchorMax().y});
    }
}

void Slider::FromPointer(Vec2 screen) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    auto* rect = GetGameObject().GetComponent<RectTransform>();
    Vec2 local;
    if (!rect || !rect->ScreenPointToLocal(screen, local)) return;
    Rect r = rect->GetRect();
    if (!(r.width > 0)) return;
    // With a left edge of -100 and a width of 200, local x 50 gives 0.75, or 7.5 in a range of 0
    // to 10. Clamping pins the value to an end when a drag leaves the rectangle.
    float t = std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f);
    SetValue(m_minValue + (m_maxValue - m_minValue) * t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    FromPointer(e.position);
}

// Taking the drag keeps it from a scroll view the slider sits in.
void Slider::OnBeginDrag(PointerEventData& e) {
    FromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    FromPointer(e.position);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    ShowValue();
}

}  // namespace engine
