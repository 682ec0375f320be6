#pragma once
// A horizontal slider: a press or a drag on it sets the value from where the pointer is along its width,
// between m_minValue and m_maxValue (whole numbers when asked). The fill rectangle's right anchor and the
// handle's anchors follow the value.
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Slider final : public Selectable, public IBeginDragHandler, public IDragHandler {
  public:
    float m_minValue = 0;
    float m_maxValue = 1;
    float m_value = 0;
    bool m_wholeNumbers = false;
    /// Stretched from the slider's left edge to the value; optional.
    Ref<RectTransform> m_fillRect;
    /// Placed at the value; optional.
    Ref<RectTransform> m_handleRect;
    UiEvent<float> onValueChanged;
    static void Reflect(TypeBuilder<Slider>& t);

    float Value() const { return m_value; }
    /// The value's place between the ends, 0 to 1 (0 when the ends coincide).
    float NormalizedValue() const;
    /// Clamped to the range (rounded for whole numbers); a value that is not a number is ignored. Calls
    /// onValueChanged when the value changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);

    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

  protected:
    void OnEnable() override;

  private:
    void Set(float value, bool notify);
    void FromPointer(Vec2 screen);
    void ShowValue();
};

}  // namespace engine
