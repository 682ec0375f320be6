/*
 * Routes a pointer click through Press, so clicks from code and pointer pass one check before
 * onClick: active, enabled and interactable.
 */
#include "engine/ui/Button.h"

#include "engine/content/Reflection.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Button);

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Base<Selectable>().Field("onClick", &Button::onClick);
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace engine
