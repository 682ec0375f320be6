#pragma once
// Press, release and click of a UI object as events that content binds to methods (a full-screen touch
// area, a widget that reacts to being held). It takes no drags, so a drag still reaches a scroll rect above.
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class PointerEventTrigger final : public Component,
                                  public IPointerDownHandler,
                                  public IPointerUpHandler,
                                  public IPointerClickHandler {
  public:
    UiEvent<> onPointerDown;
    UiEvent<> onPointerUp;
    UiEvent<> onPointerClick;
    static void Reflect(TypeBuilder<PointerEventTrigger>& t);

    /// Between a press on this object and its release.
    bool IsHeld() const { return m_held; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

  protected:
    void OnDisable() override { m_held = false; }

  private:
    bool m_held = false;
};

}  // namespace engine
