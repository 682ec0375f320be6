/*
 * Flips a boolean on click and fades a graphic to match. Clicks and both setters meet in Set,
 * which does nothing when the value is unchanged, so listeners hear only real changes.
 */
#include "engine/ui/Toggle.h"

#include "engine/content/Reflection.h"
#include "engine/ui/Graphic.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Toggle);

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
    t.Base<Selectable>()
        .Field("m_isOn", &Toggle::m_isOn)
        .Field("m_graphic", &Toggle::m_graphic)
        .Field("m_fadeDuration", &Toggle::m_fadeDuration)
        .Field("onValueChanged", &Toggle::onValueChanged);
}

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
    if (m_isOn == on) return;
    m_isOn = on;
    // A silent change also skips the fade. The new value is stored and shown before listeners run.
    ShowGraphic(!notify);
    if (notify) onValueChanged.Invoke(on);
}

void Toggle::ShowGraphic(bool instant) {
    if (Graphic* g = m_graphic.Get())
        g->CrossFadeAlpha(m_isOn ? 1.0f : 0.0f, instant ? 0.0f : m_fadeDuration, true);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowGraphic(true);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!m_isOn);
}

}  // namespace engine
