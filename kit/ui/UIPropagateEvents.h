#pragma once
// Hands drag input on to an ancestor: drag begin, steps and end that reach this object are sent again to the
// first object with a handler of the same kind, searching upwards from m_propagateObjectOverride or else
// from the parent. A button inside a scroll view can then still scroll it.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace kit {

class UIPropagateEvents : public engine::Component,
                          public engine::IBeginDragHandler,
                          public engine::IDragHandler,
                          public engine::IEndDragHandler {
  public:
    /// Where the search starts; the parent when empty.
    engine::Ref<engine::GameObject> m_propagateObjectOverride;

    static void Reflect(engine::TypeBuilder<UIPropagateEvents>& t);

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

  private:
    engine::GameObject* Start() const;
};

}  // namespace kit
