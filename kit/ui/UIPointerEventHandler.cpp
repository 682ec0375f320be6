/*
 * Tracks whether a pointer press is held, updating the flag before each signal so that listeners
 * reading IsHolding see the new state.
 */
#include "kit/ui/UIPointerEventHandler.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIPointerEventHandler);

void UIPointerEventHandler::OnPointerDown(engine::PointerEventData& e) {
    m_isHolding = true;
    OnPointerDownEvent.Emit(e);
}

void UIPointerEventHandler::OnPointerUp(engine::PointerEventData& e) {
    m_isHolding = false;
    OnPointerUpEvent.Emit(e);
}

}  // namespace kit
