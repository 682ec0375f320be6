#pragma once
// A button: calls onClick when clicked while interactable.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
  public:
    UiEvent<> onClick;
    static void Reflect(TypeBuilder<Button>& t);

    void OnPointerClick(PointerEventData& e) override;
    /// Clicks from code (as if pressed and released), when interactable.
    void Press();
};

}  // namespace engine
