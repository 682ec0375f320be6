#pragma once
// An on/off switch: a click flips isOn and calls onValueChanged with the new value. The checkmark graphic
// is shown while on.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Toggle final : public Selectable, public IPointerClickHandler {
  public:
    bool m_isOn = true;
    /// Shown (alpha 1) while on, hidden (alpha 0) while off.
    Ref<Graphic> m_graphic;
    /// Seconds the checkmark fades; 0 switches at once.
    float m_fadeDuration = 0.1f;
    UiEvent<bool> onValueChanged;
    static void Reflect(TypeBuilder<Toggle>& t);

    bool IsOn() const { return m_isOn; }
    /// Calls onValueChanged when the value changes.
    void SetIsOn(bool on);
    /// Sets the value and shows it without calling anything.
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(PointerEventData& e) override;

  protected:
    void OnEnable() override;

  private:
    void Set(bool on, bool notify);
    void ShowGraphic(bool instant);
};

}  // namespace engine
