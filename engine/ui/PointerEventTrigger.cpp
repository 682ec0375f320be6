/*
 * Turns the pointer notifications this component receives into events bound in content, and
 * remembers between press and release that it is held.
 */
#include "engine/ui/PointerEventTrigger.h"

#include "engine/content/Reflection.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::PointerEventTrigger);

void PointerEventTrigger::Reflect(TypeBuilder<PointerEventTrigger>& t) {
    t.Field("onPointerDown", &PointerEventTrigger::onPointerDown)
        .Field("onPointerUp", &PointerEventTrigger::onPointerUp)
        .Field("onPointerClick", &PointerEventTrigger::onPointerClick);
}

void PointerEventTrigger::OnPointerDown(PointerEventData&) {
    // Set before the event goes out, so a bound method that calls IsHeld sees the new state.
    m_held = true;
    onPointerDown.Invoke();
}

void PointerEventTrigger::OnPointerUp(PointerEventData&) {
    m_held = false;
    onPointerUp.Invoke();
}

void PointerEventTrigger::OnPointerClick(PointerEventData&) {
    onPointerClick.Invoke();
}

}  // namespace engine
