#pragma once
// Press and release notifications of one UI object, with a flag that is set while it is held. Disabling
// the component clears the flag: a release that comes while it is off is never seen.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/ui/PointerEvents.h"

namespace kit {

class UIPointerEventHandler : public engine::Component,
                              public engine::IPointerDownHandler,
                              public engine::IPointerUpHandler {
  public:
    engine::Signal<engine::PointerEventData&> OnPointerDownEvent;
    engine::Signal<engine::PointerEventData&> OnPointerUpEvent;

    static void Reflect(engine::TypeBuilder<UIPointerEventHandler>& t) {}

    bool IsHolding() const { return m_isHolding; }

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

  protected:
    void OnDisable() override { m_isHolding = false; }

  private:
    bool m_isHolding = false;
};

}  // namespace kit
